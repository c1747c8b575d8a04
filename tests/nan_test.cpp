// What every deliverable does when a comparison meets a NaN. Release lines 2
// and 3 share one set of outcomes; release line 1 has its own per target.
#include <cmath>
#include <limits>

#include "harness.h"

namespace gctest {
namespace {

// Some checks compare stored peaks with these exact bits, so a NaN with another sign or payload
// would not pass.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// expectedFor fills this by position, and all members are bool: reordering them or inserting one
// still compiles but shifts the expectations.
struct NanOutcome {
    bool inputPeakKeepsFloat32;  // a NaN on either side keeps the held input peak
    bool inputPeakKeepsInt16;
    bool envelopePeakKeeps;
    bool nanLevelGivesEntry0;  // otherwise the last entry
    bool nanGateGivesFloor;    // otherwise 1.0
    bool nanGainGivesFloor;    // NaN applied gain becomes 1e-07; otherwise stays NaN
    bool gainMeterTakesNan;    // a NaN q or held value is stored/replaced
    // Stereo entry point.
    bool stereoInputPeakKeepsFloat32;
    bool pairInputPeakKeepsInt16;
    // The output sample is NaN either way; this says whether the state ends up as if the sample
    // had been 0.0.
    bool oneChannelNanSampleIsSilent;
};

NanOutcome expectedFor(const Deliverable& d) {
    constexpr NanOutcome standard{false, false, false, false, false, false, false, false, false, false};
    if (d.line != 1) return standard;
    //                                     ipF32  ipI16  envPk  entry0 floor  gain1e-7 meter  stF32  pairI16 silent
    if (d.target == "PENTIUM4") return {true, true, true, false, true, true, false, true, true, true};
    if (d.target == "GENERIC") return {false, true, true, true, true, false, true, true, false, false};
    if (d.target == "K6") return {true, true, true, true, true, false, false, true, false, true};
    return {true, true, true, true, true, true, false, true, true, true};  // ATHLON4, PENTIUM3
}

// Distinct curve entries, (k + 1) / 128, that compGain takes at once.
Rig nanRig() {
    Rig s = Rig::unity(8);
    for (std::size_t k = 0; k < s.curve.size(); ++k) s.curve[k] = static_cast<float>(k + 1) / 128.0f;
    s.params.gateThreshold = 0.01f;
    // The held input peak 0.5, envelope peak 0.3 and gain meter 0.1 all differ, so a test can
    // recognise a value that was kept.
    s.state = GateCompState{0.5f, 0.2f, 0.3f, 1.0f, 1.0f, 0.1f};
    return s;
}

class Nan : public EveryDeliverable {
protected:
    NanOutcome expected() const { return expectedFor(d()); }
};

TEST_P(Nan, Float32NanSampleInTheMonoChain) {
    const NanOutcome n = expected();
    Rig s = nanRig();
    const std::vector<float> out = runOne(lib().mono, s, std::vector<float>{kNaN});
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_TRUE(std::isnan(s.state.envelope));
    // Compared as bits because NaN == NaN is false, which would fail even when the right NaN was
    // stored.
    EXPECT_EQ(bitsOf(s.state.inputPeak), n.inputPeakKeepsFloat32 ? bitsOf(0.5f) : bitsOf(kNaN));
    EXPECT_EQ(bitsOf(s.state.envelopePeak), n.envelopePeakKeeps ? bitsOf(0.3f) : bitsOf(kNaN));
    EXPECT_EQ(s.state.compGain, n.nanLevelGivesEntry0 ? 1.0f / 128 : 9.0f / 128);
    EXPECT_EQ(s.state.gateGain, n.nanGateGivesFloor ? 0.25f : 1.0f);

    // The envelope stays NaN; the next frame's magnitude replaces a NaN peak.
    runOne(lib().mono, s, std::vector<float>{0.125f});
    EXPECT_TRUE(std::isnan(s.state.envelope));
    // A kept peak is still 0.5, as 0.125 is smaller. A peak that had become NaN is replaced by
    // 0.125, although that is below the level held before the NaN.
    EXPECT_EQ(s.state.inputPeak, n.inputPeakKeepsFloat32 ? 0.5f : 0.125f);
    EXPECT_EQ(s.state.compGain, n.nanLevelGivesEntry0 ? 1.0f / 128 : 9.0f / 128);
}

TEST_P(Nan, HeldNanPeakMeters) {
    const NanOutcome n = expected();
    for (const bool int16 : {false, true}) {
        SCOPED_TRACE(int16 ? "Int16" : "Float32");
        Rig s = nanRig();
        s.state.inputPeak = kNaN;
        s.state.envelopePeak = kNaN;
        if (int16) {
            runOne(lib().mono, s, std::vector<std::int16_t>{16384});
        } else {
            runOne(lib().mono, s, std::vector<float>{0.5f});
        }
        const bool inputKeeps = int16 ? n.inputPeakKeepsInt16 : n.inputPeakKeepsFloat32;
        EXPECT_EQ(std::isnan(s.state.inputPeak), inputKeeps);
        EXPECT_EQ(std::isnan(s.state.envelopePeak), n.envelopePeakKeeps);
    }
}

TEST_P(Nan, NanCompressorGainReachesTheAppliedGainAndTheMeter) {
    const NanOutcome n = expected();
    Rig s = nanRig();
    // The NaN is planted in the held gain and the sample stays 0.5, so a NaN in the output can
    // only have come through the gain.
    s.state.compGain = kNaN;
    const float out = runOne(lib().mono, s, std::vector<float>{0.5f})[0];
    if (n.nanGainGivesFloor) {
        EXPECT_EQ(out, static_cast<float>(0.5 * kMinGain));
    } else {
        EXPECT_TRUE(std::isnan(out));
    }
    EXPECT_EQ(std::isnan(s.state.gainMeter), n.gainMeterTakesNan);
    if (!n.gainMeterTakesNan) {
        EXPECT_EQ(s.state.gainMeter, 0.1f);
    }

    Rig s16 = nanRig();
    s16.state.compGain = kNaN;
    EXPECT_EQ(runOne(lib().mono, s16, std::vector<std::int16_t>{20000})[0], 0);  // NaN or 1e-07: 0 either way
}

TEST_P(Nan, HeldNanGainMeter) {
    Rig s = Rig::unity();
    s.state.gainMeter = kNaN;
    runOne(lib().mono, s, std::vector<float>{0.5f});
    if (expected().gainMeterTakesNan) {
        EXPECT_EQ(s.state.gainMeter, 0.75f);
    } else {
        EXPECT_TRUE(std::isnan(s.state.gainMeter));
    }
}

// The gate check uses the same flag as the test with a NaN envelope: what counts is that the
// comparison involves a NaN, not which side it is on.
TEST_P(Nan, NanParametersFallBackAsTheComparisonsSay) {
    // A NaN curveMinLevel is ignored; a NaN threshold compares as NaN.
    Rig s = nanRig();
    s.params.curveMinLevel = kNaN;
    s.params.gateThreshold = kNaN;
    runOne(lib().mono, s, std::vector<float>{0.0f});
    EXPECT_EQ(s.state.compGain, 1.0f / 128);
    EXPECT_EQ(s.state.gateGain, expected().nanGateGivesFloor ? 0.25f : 1.0f);
}

TEST_P(Nan, StereoInputPeakRules) {
    const NanOutcome n = expected();
    struct Case {
        const char* what;
        std::int32_t channels;
        bool int16;
        bool keeps;
    };
    const Case cases[] = {
        {"one channel, Float32", 1, false, n.stereoInputPeakKeepsFloat32},
        {"pair, Float32", 2, false, n.stereoInputPeakKeepsFloat32},
        {"one channel, Int16", 1, true, n.inputPeakKeepsInt16},
        {"pair, Int16", 2, true, n.pairInputPeakKeepsInt16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig s = nanRig();
        s.state.inputPeak = kNaN;
        if (c.int16) {
            // Channel 0 is the louder one in both formats. The second buffers are passed for the
            // one-channel rows too, so a single helper serves all four.
            runPair(lib().stereo, s, std::vector<std::int16_t>{16384}, std::vector<std::int16_t>{100}, c.channels);
        } else {
            runPair(lib().stereo, s, std::vector<float>{0.5f}, std::vector<float>{0.01f}, c.channels);
        }
        EXPECT_EQ(std::isnan(s.state.inputPeak), c.keeps);
    }
}

TEST_P(Nan, StereoOneChannelNanSample) {
    // Reference state after one frame of true silence from the same start, to be compared with the
    // state after the NaN sample.
    Rig silent = nanRig();
    runOne(lib().stereo, silent, std::vector<float>{0.0f});
    Rig s = nanRig();
    const float out = runOne(lib().stereo, s, std::vector<float>{kNaN})[0];
    EXPECT_TRUE(std::isnan(out));
    if (expected().oneChannelNanSampleIsSilent) {
        EXPECT_TRUE(sameBits(s.state, silent.state));
    } else {
        EXPECT_TRUE(std::isnan(s.state.envelope));
    }
}

GATECOMP_FOR_EVERY_DELIVERABLE(Nan);

}  // namespace
}  // namespace gctest
