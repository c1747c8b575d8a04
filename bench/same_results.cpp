// Checks that two builds of the deliverables compute the same results, bit for
// bit: every deliverable of REFERENCE_DIST against the one of the same name in
// CANDIDATE_DIST, on random calls that reach the corners of the chain (NaN,
// infinities, denormals, guard-sized levels, every output shift, both x87
// precisions, the caller's rounding and flush modes) as well as on ordinary
// audio. Outputs, the state block and the SSE control/status register after
// each call must agree. For changing the processing code for speed: keep a
// copy of dist/ from before, then run this against it.
//
// Where two different NaNs meet in one operation (a NaN sample times a NaN
// gain), which of them the result carries depends on the operand order the
// compiler chose; such calls are listed apart ("nan") and do not fail the
// check. Every other bit must agree.
//
// usage: gatecomp_same_results_PLATFORM REFERENCE_DIST [CANDIDATE_DIST] [CALLS]
//   REFERENCE_DIST, CANDIDATE_DIST: the platform directories (…/dist/x86_64-linux)
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gatecomp/gatecomp.h"
#include "gatecomp/host_kit.h"
#include "kept_loaded.h"
#include "module/build_table.h"

namespace {

using gcbench::EntryPoints;
using gcbench::keepLoaded;

// Every build of the build matrix, as line<N>/_ZV_<TARGET>.
#define GATECOMP_BENCH_ROW(line, target, isa, fpMode, guards, stereo, nan) "line" #line "/_ZV_" #target,
const char* const kDeliverables[] = {GATECOMP_BUILD_ROWS(GATECOMP_BENCH_ROW)};
#undef GATECOMP_BENCH_ROW


std::uint16_t x87ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
void setX87ControlWord(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }
std::uint32_t mxcsr() {
    std::uint32_t r;
    asm volatile("stmxcsr %0" : "=m"(r));
    return r;
}
void setMxcsr(std::uint32_t r) { asm volatile("ldmxcsr %0" : : "m"(r)); }

// Values that reach the corners of the chain, mixed with ordinary ones.
class Values {
public:
    explicit Values(unsigned seed) : rng_(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return uniform(0, 1) < p; }

    float special() {
        static const float kSpecial[] = {
            0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::denorm_min(), 1e-39f, -1e-39f, 1e-30f, 2e-30f, 1e-31f, 1.0f, -1.0f, 0.5f,
            1e-7f, -0.999f, -1.0f, 0.25f, 3e38f, std::bit_cast<float>(0x7FC12345u)};
        return kSpecial[integer(0, sizeof kSpecial / sizeof kSpecial[0] - 1)];
    }
    // A coefficient: mostly in [0, 1], sometimes anything.
    float coefficient() {
        if (chance(0.05)) return special();
        if (chance(0.1)) return static_cast<float>(uniform(-2, 2));
        return chance(0.2) ? static_cast<float>(integer(0, 1)) : static_cast<float>(uniform(0, 1));
    }
    // A level or gain: mostly ordinary, sometimes tiny or special.
    float level() {
        if (chance(0.08)) return special();
        if (chance(0.1)) return static_cast<float>(uniform(0, 4e-30));
        if (chance(0.05)) return static_cast<float>(-uniform(0, 1));
        return static_cast<float>(std::exp(uniform(std::log(1e-6), std::log(2.0))));
    }
    float sample(bool audio) {
        if (audio) return static_cast<float>(uniform(-1.2, 1.2) * (chance(0.3) ? 0.01 : 1.0));
        return chance(0.5) ? special() : level() * (chance(0.5) ? -1.0f : 1.0f);
    }

private:
    std::mt19937 rng_;
};

struct Call {
    GateCompParams params;
    GateCompState state;
    std::vector<float> curve;
    int channels;  // numInputChannels: 1, 2, or another pair value
    bool int16;
    bool stereoEntry;
    std::vector<float> in0, in1;
    std::vector<std::int16_t> in0s, in1s;
    std::uint16_t x87;
    std::uint32_t sse;
};

Call makeCall(Values& v) {
    Call c;
    const int size = v.chance(0.1) ? 0 : v.integer(1, 64);
    const bool audio = v.chance(0.5);
    c.params = GateCompParams{v.coefficient(), v.coefficient(), v.chance(0.6) ? 0.0f : v.level(), size, 0,
                              v.coefficient(), v.coefficient(), v.level(), v.level(), v.coefficient(),
                              v.coefficient(), v.chance(0.7) ? 1.0f : v.level(), 0};
    c.params.outputShift = v.chance(0.6) ? v.integer(0, 3) : v.integer(-40, 40);
    c.state = GateCompState{v.level(), v.level(), v.level(), v.level(), v.level(), v.chance(0.2) ? -1.0f : v.level()};
    c.curve.resize(static_cast<std::size_t>(size) + 1);
    for (float& k : c.curve) k = v.chance(0.05) ? v.special() : static_cast<float>(v.uniform(0, 1.5));
    c.stereoEntry = v.chance(0.6);
    c.channels = c.stereoEntry && v.chance(0.7) ? (v.chance(0.8) ? 2 : v.integer(-2, 3)) : 1;
    c.int16 = v.chance(0.4);
    const int frames = v.integer(1, 48);
    for (int i = 0; i < frames; ++i) {
        c.in0.push_back(v.sample(audio));
        c.in1.push_back(v.chance(0.2) ? 0.0f : v.sample(audio));
        c.in0s.push_back(static_cast<std::int16_t>(v.integer(-32768, 32767)));
        c.in1s.push_back(static_cast<std::int16_t>(v.chance(0.3) ? 0 : v.integer(-32768, 32767)));
    }
    // x87: 53- or 64-bit precision, any rounding; SSE: any flush and rounding
    // modes the caller may have.
    const std::uint16_t precision = v.chance(0.5) ? 0x0200 : 0x0300;
    c.x87 = static_cast<std::uint16_t>(0x007F | precision | (v.chance(0.8) ? 0 : v.integer(0, 3) << 10));
    c.sse = 0x1F80u | (v.chance(0.3) ? 0x8000u : 0u) | (v.chance(0.3) ? 0x0040u : 0u) |
            (v.chance(0.8) ? 0u : static_cast<std::uint32_t>(v.integer(0, 3)) << 13);
    return c;
}

struct Result {
    std::vector<std::uint32_t> words;  // outputs, state and R, as bits
    std::vector<bool> isFloat;         // which words are floats

    // The same words with every NaN float replaced by one canonical NaN.
    std::vector<std::uint32_t> withoutNanPayloads() const {
        std::vector<std::uint32_t> w = words;
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (isFloat[i] && (w[i] & 0x7F800000u) == 0x7F800000u && (w[i] & 0x007FFFFFu) != 0) w[i] = 0x7FC00000u;
        }
        return w;
    }
};

template <class Sample>
Result run(const EntryPoints& lib, const Call& c, const std::vector<Sample>& in0, const std::vector<Sample>& in1) {
    const std::int32_t format = sizeof(Sample) == 2 ? SAMPLE_FORMAT_INT16 : SAMPLE_FORMAT_FLOAT32;
    std::vector<Sample> a = in0, b = in1, out0(in0.size()), out1(in1.size());
    std::memset(out0.data(), 0x5A, out0.size() * sizeof(Sample));
    std::memset(out1.data(), 0x5A, out1.size() * sizeof(Sample));
    const ChannelBuffer ib[2] = {{a.data(), 1, format, 0, 0}, {b.data(), 1, format, 0, 0}};
    const ChannelBuffer ob[2] = {{out0.data(), 1, format, 0, 0}, {out1.data(), 1, format, 0, 0}};
    GateCompState state = c.state;
    const float* curve = c.curve.data();
    std::int32_t framesOut = 0;
    const std::uint16_t cw = x87ControlWord();
    const std::uint32_t r = mxcsr();
    setX87ControlWord(c.x87);
    setMxcsr(c.sse);
    (c.stereoEntry ? lib.stereo : lib.mono)(ib, c.channels, static_cast<std::int32_t>(in0.size()), ob, 2, &framesOut,
                                            &c.params, &state, &curve);
    const std::uint32_t after = mxcsr();
    const std::uint16_t cwAfter = x87ControlWord();
    setMxcsr(r);
    setX87ControlWord(cw);
    Result res;
    auto push = [&res](std::uint32_t w, bool isFloat) {
        res.words.push_back(w);
        res.isFloat.push_back(isFloat);
    };
    for (const auto* out : {&out0, &out1}) {
        for (Sample s : *out) {
            if constexpr (sizeof(Sample) == 2) {
                push(std::bit_cast<std::uint16_t>(s), false);
            } else {
                push(std::bit_cast<std::uint32_t>(s), true);
            }
        }
    }
    for (float f :
         {state.inputPeak, state.envelope, state.envelopePeak, state.compGain, state.gateGain, state.gainMeter}) {
        push(std::bit_cast<std::uint32_t>(f), true);
    }
    push(after, false);
    push(cwAfter, false);
    push(static_cast<std::uint32_t>(framesOut), false);
    return res;
}

Result run(const EntryPoints& lib, const Call& c) {
    return c.int16 ? run(lib, c, c.in0s, c.in1s) : run(lib, c, c.in0, c.in1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s REFERENCE_DIST [CANDIDATE_DIST] [CALLS]\n", argv[0]);
        return 2;
    }
    const std::string reference = argv[1];
    const std::string candidate = argc > 2 ? argv[2] : GATECOMP_BENCH_DIST;
    const int calls = argc > 3 ? std::atoi(argv[3]) : 20000;
    int failures = 0;
    for (const char* name : kDeliverables) {
        const EntryPoints a = keepLoaded(reference + "/" + name + ".so"), b = keepLoaded(candidate + "/" + name + ".so");
        if (a.mono == b.mono) {
            std::fprintf(stderr, "%s: both paths give the same loaded library\n", name);
            return 2;
        }
        Values values(12345);
        int differing = 0, beyondPayloads = 0;
        for (int i = 0; i < calls; ++i) {
            const Call c = makeCall(values);
            const Result ra = run(a, c), rb = run(b, c);
            if (ra.words != rb.words) {
                if (differing < 3) {
                    std::size_t k = 0;
                    while (ra.words[k] == rb.words[k]) ++k;
                    std::printf("DIFF %s: call %d (%s, %d channel(s), %s, %zu frames): word %zu of %zu, %08x != %08x\n",
                                name, i, c.stereoEntry ? "stereo" : "mono", c.channels,
                                c.int16 ? "Int16" : "Float32", c.in0.size(), k, ra.words.size(),
                                ra.words[k], rb.words[k]);
                }
                ++differing;
                if (ra.withoutNanPayloads() != rb.withoutNanPayloads()) ++beyondPayloads;
            }
        }
        std::printf("%s %s: %d of %d calls differ, %d of them beyond the sign or payload of a NaN\n",
                    beyondPayloads ? "FAIL" : differing ? "nan " : "ok  ", name, differing, calls, beyondPayloads);
        failures += beyondPayloads;
    }
    return failures ? 1 : 0;
}
