// Calling the shipped entry points from tests: parameter and state set-ups,
// block runners for both sample formats, and the fixture that runs a test for
// every deliverable of the platform (x87 builds at 53- and 64-bit precision).
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "deliverables.h"
#include "fp_control.h"

namespace gctest {

inline std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }
inline float floatOf(std::uint32_t b) { return std::bit_cast<float>(b); }

// The guard constants as the library defines them.
inline const float kGuardFloat = floatOf(0x0DA24260);               // 1e-30f
inline const double kGuard = static_cast<double>(floatOf(0x0DA24260));  // 1e-30f widened
inline const double kMinGain = 1e-07;

// Parameters, state and curve of one call sequence.
struct Rig {
    GateCompParams params{};
    GateCompState state{};
    std::vector<float> curve;
    const float* curvePointer = nullptr;

    // Unit gains: every curve entry 1.0, compGain and gateGain 1.0, gate always
    // open, no output shift; smoothers that follow at once (coefficients 0).
    static Rig unity(int curveSize = 4) {
        Rig s;
        s.params = GateCompParams{
            .envReleaseCoef = 0.0f,
            .envAttackCoef = 0.0f,
            .curveMinLevel = 0.0f,
            .curveSize = curveSize,
            .curveOffset = 0,
            .compAttackCoef = 0.0f,
            .compReleaseCoef = 0.0f,
            .gateThreshold = 0.0f,
            .gateFloorGain = 0.25f,
            .gateOpenCoef = 0.0f,
            .gateCloseCoef = 0.0f,
            .curveGainScale = 1.0f,
            .outputShift = 0,
        };
        s.state = GateCompState{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
        s.curve.assign(static_cast<std::size_t>(curveSize) + 1, 1.0f);
        return s;
    }

    // Musically plausible settings: attack/release smoothing, a 4:1-like
    // curve above half scale, a gate at -40 dB.
    static Rig typical() {
        Rig s = unity(64);
        s.params.envAttackCoef = 0.6f;
        s.params.envReleaseCoef = 0.9995f;
        s.params.compAttackCoef = 0.99f;
        s.params.compReleaseCoef = 0.9999f;
        s.params.gateThreshold = 0.01f;
        s.params.gateFloorGain = 0.05f;
        s.params.gateOpenCoef = 0.95f;
        s.params.gateCloseCoef = 0.9990f;
        s.params.curveGainScale = 0.9f;
        s.params.outputShift = 1;
        for (std::size_t k = 0; k < s.curve.size(); ++k) {
            const float level = static_cast<float>(k) / 64.0f;
            s.curve[k] = level <= 0.5f ? 1.0f : (0.5f + (level - 0.5f) * 0.25f) / level;
        }
        return s;
    }

    const float* const* curveTable() {
        curvePointer = curve.data();
        return &curvePointer;
    }
};

template <class T>
constexpr std::int32_t formatOf() {
    return sizeof(T) == 2 ? SAMPLE_FORMAT_INT16 : SAMPLE_FORMAT_FLOAT32;
}

inline ChannelBuffer descriptor(void* data, std::int32_t stride, std::int32_t format) {
    return ChannelBuffer{data, stride, format, 0, 0};
}

// One channel through `fn` (either entry point) with numInputChannels 1.
template <class T>
std::vector<T> runOne(GateCompProcessFn fn, Rig& s, std::vector<T> in) {
    std::vector<T> out(in.size());
    const ChannelBuffer ib = descriptor(in.data(), 1, formatOf<T>());
    const ChannelBuffer ob = descriptor(out.data(), 1, formatOf<T>());
    std::int32_t framesOut = -12345;
    fn(&ib, 1, static_cast<std::int32_t>(in.size()), &ob, 1, &framesOut, &s.params, &s.state, s.curveTable());
    EXPECT_EQ(framesOut, static_cast<std::int32_t>(in.size()));
    return out;
}

// A linked pair through the stereo entry point.
template <class T>
std::pair<std::vector<T>, std::vector<T>> runPair(GateCompProcessFn stereo, Rig& s, std::vector<T> in0,
                                                  std::vector<T> in1, std::int32_t channels = 2) {
    std::vector<T> out0(in0.size()), out1(in1.size());
    const ChannelBuffer ib[2] = {descriptor(in0.data(), 1, formatOf<T>()), descriptor(in1.data(), 1, formatOf<T>())};
    const ChannelBuffer ob[2] = {descriptor(out0.data(), 1, formatOf<T>()), descriptor(out1.data(), 1, formatOf<T>())};
    std::int32_t framesOut = -12345;
    stereo(ib, channels, static_cast<std::int32_t>(in0.size()), ob, 2, &framesOut, &s.params, &s.state,
           s.curveTable());
    EXPECT_EQ(framesOut, static_cast<std::int32_t>(in0.size()));
    return {out0, out1};
}

// A plucked-string-like take: decaying harmonics in bursts, a noise floor
// between them, and a few louder than full scale.
std::vector<float> guitarTake(std::size_t frames, unsigned seed = 1);
std::vector<std::int16_t> toInt16(const std::vector<float>& v);

inline bool sameBits(const GateCompState& a, const GateCompState& b) {
    return bitsOf(a.inputPeak) == bitsOf(b.inputPeak) && bitsOf(a.envelope) == bitsOf(b.envelope) &&
           bitsOf(a.envelopePeak) == bitsOf(b.envelopePeak) && bitsOf(a.compGain) == bitsOf(b.compGain) &&
           bitsOf(a.gateGain) == bitsOf(b.gateGain) && bitsOf(a.gainMeter) == bitsOf(b.gainMeter);
}
inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (bitsOf(a[i]) != bitsOf(b[i])) return false;
    }
    return true;
}

// x87 precision control a test runs under; SSE2 builds run once, as found.
enum class Precision { AsFound, Double53, Extended64 };

struct Config {
    const Deliverable* deliverable;
    Precision precision;
};

std::vector<Config> configs();
std::string configName(const testing::TestParamInfo<Config>& info);

class EveryDeliverable : public testing::TestWithParam<Config> {
protected:
    void SetUp() override {
        const Precision p = GetParam().precision;
        if (p == Precision::Double53) setX87ControlWord((x87ControlWord() & ~kX87PrecisionMask) | kX87Precision53);
        if (p == Precision::Extended64) setX87ControlWord((x87ControlWord() & ~kX87PrecisionMask) | kX87Precision64);
    }
    const Deliverable& d() const { return *GetParam().deliverable; }
    const Loaded& lib() const { return loaded(d()); }
    bool precision64() const {
        return GetParam().precision == Precision::Extended64;
    }

private:
    FpStateGuard fpState_;
};

#define GATECOMP_FOR_EVERY_DELIVERABLE(Suite) \
    INSTANTIATE_TEST_SUITE_P(All, Suite, testing::ValuesIn(gctest::configs()), gctest::configName)

}  // namespace gctest
