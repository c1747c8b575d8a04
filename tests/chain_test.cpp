// The per-frame arithmetic through the mono entry point: conversions, the
// output multiplier, the curve lookup, the gate, the meters.
#include <cmath>
#include <limits>

#include "harness.h"

namespace gctest {
namespace {

// Adds nothing of its own: it gives the suite its name, and d() and lib() come from the base.
class Chain : public EveryDeliverable {};

TEST_P(Chain, Int16AtUnityGainLosesTheInputScaleFraction) {
    Rig s = Rig::unity();
    // The small samples come back one step nearer zero, as 1000 gives 999 and -1 gives 0, because
    // a product just under the integer is truncated toward zero. At full scale the loss depends on
    // the build's rounding, so 32767 gives 32766 or 32765.
    const std::int16_t full = d().sseRounding() ? 32766 : 32765;
    const std::int16_t negativeFull = d().sseRounding() ? -32767 : -32766;
    const std::vector<std::int16_t> in{1000, -1000, 2, 1, -1, 0, 32767, -32768};
    const std::vector<std::int16_t> expected{999, -999, 1, 0, 0, 0, full, negativeFull};
    EXPECT_EQ(runOne(lib().mono, s, in), expected);
}

TEST_P(Chain, Float32AtUnityGainIsExact) {
    Rig s = Rig::unity();
    const std::vector<float> in{0.5f, -0.25f, 1.0f, -3.0f};
    EXPECT_EQ(runOne(lib().mono, s, in), in);
}

TEST_P(Chain, Int16OutputWrapsWithoutLimiting) {
    Rig s = Rig::unity();
    // Doubling pushes the product past the Int16 range: 39998 - 65536 = -25538, and the mirrored
    // input gives 25538.
    s.params.outputShift = 1;
    // 40000 less a fraction, truncated to 39998, low 16 bits.
    EXPECT_EQ(runOne(lib().mono, s, std::vector<std::int16_t>{20000, -20000}),
              (std::vector<std::int16_t>{-25538, 25538}));
}

TEST_P(Chain, OutputShiftUsesTheLowFiveBitsAsASigned32BitPower) {
    // What an input of 0.5 gives once the gain is held at kMinGain, rounded to float because the
    // outputs are compared bit for bit.
    const float tiny = static_cast<float>(0.5 * kMinGain);
    struct Case {
        std::int32_t shift;
        float in;
        float out;
        std::int16_t int16In;
        std::int16_t int16Out;
    };
    // Masked to five bits, -1 becomes 31, 32 becomes 0 and 33 becomes 1. Shift 30 is paired with
    // 2^-31 so that the product is exactly 0.5. The Int16 input is nonzero only where the floor
    // applies: 30000 x 1e-07 = 0.003, which truncates to 0.
    const Case cases[] = {
        {0, 0.5f, 0.5f, 0, 0},
        {1, 0.25f, 0.5f, 0, 0},
        {30, std::ldexp(1.0f, -31), 0.5f, 0, 0},
        {31, 0.5f, tiny, 30000, 0},  // multiplier -2^31: the gain floor 1e-07 applies
        {-1, 0.5f, tiny, 30000, 0},
        {32, 0.5f, 0.5f, 0, 0},
        {33, 0.25f, 0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        Rig s = Rig::unity();
        s.params.outputShift = c.shift;
        EXPECT_EQ(bitsOf(runOne(lib().mono, s, std::vector<float>{c.in})[0]), bitsOf(c.out));
        // A second rig, since the Float32 run has already moved the first one's state.
        Rig s16 = Rig::unity();
        s16.params.outputShift = c.shift;
        EXPECT_EQ(runOne(lib().mono, s16, std::vector<std::int16_t>{c.int16In})[0], c.int16Out);
    }
}

// The curve entry a frame selects shows in compGain, which follows the curve
// target at once with coefficients 0: entry k holds (k + 1) / 128.
TEST_P(Chain, CurveLookupSelectsTheNearestEntryWithinRange) {
    struct Case {
        const char* what;
        std::int32_t curveSize;
        float curveMinLevel;
        float input;
        int entry;
    };
    // The index is the limited level L times curveSize N, rounded to nearest with halves going up:
    // 12 x 0.375 = 4.5 gives 5, where rounding halves to even would give 4. Size N spans entries 0
    // to N. The upper limit of 1 wins over curveMinLevel, so a minimum of 2 still ends at entry 8.
    const Case cases[] = {
        {"L x N = 4.5 rounds up", 9, 0.0f, 0.5f, 5},
        {"L x N = 4.5 rounds up", 12, 0.0f, 0.375f, 5},
        {"L x N = 4.25 rounds down", 17, 0.0f, 0.25f, 4},
        {"silence gives entry 0", 8, 0.0f, 0.0f, 0},
        {"above full scale gives the last entry", 8, 0.0f, 3.0f, 8},
        {"curveMinLevel limits from below", 8, 0.5f, 0.1f, 4},
        {"curveMinLevel above 1 gives the last entry", 8, 2.0f, 0.0f, 8},
        {"curveSize 0 has one entry", 0, 0.0f, 0.7f, 0},
        {"negative curveMinLevel is limited to 0", 8, -4.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig s = Rig::unity(c.curveSize);
        s.params.curveMinLevel = c.curveMinLevel;
        for (std::size_t k = 0; k < s.curve.size(); ++k) s.curve[k] = static_cast<float>(k + 1) / 128.0f;
        runOne(lib().mono, s, std::vector<float>{c.input});
        EXPECT_EQ(s.state.compGain, static_cast<float>(c.entry + 1) / 128.0f);
    }
}

TEST_P(Chain, CurveOffsetAndScaleSelectAndScaleTheEntry) {
    Rig s = Rig::unity(2);
    // Full scale selects index 2, and curveOffset 2 moves that to element 4: 0.125 x 0.5 = 0.0625.
    // Without the offset the result would be 0.25.
    s.curve = {9.0f, 9.0f, 0.5f, 0.25f, 0.125f};
    s.params.curveOffset = 2;
    s.params.curveGainScale = 0.5f;
    runOne(lib().mono, s, std::vector<float>{1.0f});
    EXPECT_EQ(s.state.compGain, 0.0625f);
}

TEST_P(Chain, EnvelopeAtTheThresholdOpensTheGate) {
    // The second threshold is one float step above the envelope, which is enough to close the
    // gate. The gain starts at 0.5, which is neither outcome, so a gate that did not move would
    // show.
    for (const auto& [threshold, gateGain] : {std::pair{0.5f, 1.0f}, std::pair{std::nextafter(0.5f, 1.0f), 0.25f}}) {
        Rig s = Rig::unity();
        s.params.gateThreshold = threshold;
        s.state.gateGain = 0.5f;
        runOne(lib().mono, s, std::vector<float>{0.5f});
        EXPECT_EQ(s.state.gateGain, gateGain) << threshold;
    }
}

TEST_P(Chain, SilentFrameFromZeroStateRaisesInputPeakToTheGuard) {
    Rig s = Rig::unity();
    s.state = GateCompState{};
    runOne(lib().mono, s, std::vector<float>{0.0f});
    // With guards even silence has a level above zero. Without them the bits must be all 0, which
    // rules out -0 too.
    EXPECT_EQ(bitsOf(s.state.inputPeak), d().guards ? bitsOf(kGuardFloat) : 0u);
    EXPECT_EQ(bitsOf(s.state.envelope), d().guards ? bitsOf(kGuardFloat) : 0u);
}

TEST_P(Chain, SmoothersMoveByTheirCoefficients) {
    Rig s = Rig::unity();
    // A coefficient is the share of the distance to the target that remains: attack gives 1 + 0.5
    // x (0.5 - 1) = 0.75, release gives 0.25 + 0.75 x (0.75 - 0.25) = 0.625.
    s.params.envAttackCoef = 0.5f;
    s.params.envReleaseCoef = 0.75f;
    s.state.envelope = 0.5f;
    runOne(lib().mono, s, std::vector<float>{1.0f});  // above: attack
    EXPECT_EQ(s.state.envelope, 0.75f);
    runOne(lib().mono, s, std::vector<float>{0.75f});  // equal: release, stays
    EXPECT_EQ(s.state.envelope, 0.75f);
    runOne(lib().mono, s, std::vector<float>{0.25f});  // below: release
    EXPECT_EQ(s.state.envelope, 0.625f);
    // The peak follows the smoothed envelope, so it holds 0.75 and not the 1.0 that went in.
    EXPECT_EQ(s.state.envelopePeak, 0.75f);
}

TEST_P(Chain, PeakMetersAreOnlyRaised) {
    Rig s = Rig::unity();
    s.state.inputPeak = -1.0f;
    runOne(lib().mono, s, std::vector<float>{-0.25f});
    EXPECT_EQ(s.state.inputPeak, 0.25f);
    s.state.inputPeak = 0.5f;
    runOne(lib().mono, s, std::vector<float>{0.25f, -0.125f});
    EXPECT_EQ(s.state.inputPeak, 0.5f);
}

// The combined gain P is the curve entry here (gate open, compGain following
// at once), so the meter sees P - 0.25.
TEST_P(Chain, GainMeterKeepsTheLargestMagnitudeAndHonoursTheResetMarker) {
    struct Case {
        const char* what;
        float held;
        float combinedGain;
        float expected;
    };
    // A held value below -0.999 counts as reset and gives way to q of whatever size. Otherwise q
    // is stored, with its sign, only if its magnitude is strictly larger: a combined gain of 0
    // gives q = -0.25, which replaces 0.125 but not 0.25.
    const Case cases[] = {
        {"reset marker -1 is replaced", -1.0f, 1.0f, 0.75f},
        {"reset marker, then q = 0 leaves 0", -1.0f, 0.25f, 0.0f},
        {"-0.999 as a float is below -0.999 and resets", -0.999f, 0.25f, 0.0f},
        {"-0.998 is a measurement, kept", -0.998f, 0.25f, -0.998f},
        {"-0.5 kept while |q| is not larger", -0.5f, 0.5f, -0.5f},
        {"-0.5 replaced by a larger |q|", -0.5f, 1.0f, 0.75f},
        {"equal magnitude does not replace", 0.25f, 0.0f, 0.25f},
        {"negative q replaces a smaller value", 0.125f, 0.0f, -0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig s = Rig::unity();
        s.curve.assign(s.curve.size(), c.combinedGain);
        s.state.compGain = c.combinedGain;
        s.state.gainMeter = c.held;
        runOne(lib().mono, s, std::vector<float>{0.5f});
        EXPECT_EQ(s.state.gainMeter, c.expected);
    }
}

TEST_P(Chain, ChangedCurvePointerTakesEffectAtTheNextCall) {
    Rig s = Rig::unity();
    runOne(lib().mono, s, std::vector<float>{0.5f});
    EXPECT_EQ(s.state.compGain, 1.0f);
    // The entry point is called directly to hand it another curve, while parameters and state
    // carry on from the first call. The output is then 0.5 x 0.5 = 0.25.
    const std::vector<float> other(s.curve.size(), 0.5f);
    const float* pointer = other.data();
    std::vector<float> in{0.5f}, out(1);
    const ChannelBuffer ib = descriptor(in.data(), 1, SAMPLE_FORMAT_FLOAT32);
    const ChannelBuffer ob = descriptor(out.data(), 1, SAMPLE_FORMAT_FLOAT32);
    std::int32_t frames = 0;
    lib().mono(&ib, 1, 1, &ob, 1, &frames, &s.params, &s.state, &pointer);
    EXPECT_EQ(s.state.compGain, 0.5f);
    EXPECT_EQ(out[0], 0.25f);
}

GATECOMP_FOR_EVERY_DELIVERABLE(Chain);

}  // namespace
}  // namespace gctest
