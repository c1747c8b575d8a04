// The host kit's conversions against values worked out by hand: decibels,
// retention coefficients, the static curve with and without knee, and the
// mapping of every setting onto its parameter word.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gatecomp/host_kit.h"

namespace kit = gatecomp::kit;

namespace {

TEST(KitConversion, DecibelsToLinear) {
    EXPECT_DOUBLE_EQ(kit::dbToLinear(0.0), 1.0);
    EXPECT_DOUBLE_EQ(kit::dbToLinear(-20.0), 0.1);
    EXPECT_DOUBLE_EQ(kit::dbToLinear(-60.0), 0.001);
    EXPECT_NEAR(kit::dbToLinear(-6.020599913279624), 0.5, 1e-15);
    EXPECT_DOUBLE_EQ(kit::linearToDb(0.01), -40.0);
    EXPECT_TRUE(std::isinf(kit::linearToDb(0.0)) && kit::linearToDb(0.0) < 0.0);
    EXPECT_DOUBLE_EQ(kit::outputGain(0), 1.0);
    EXPECT_DOUBLE_EQ(kit::outputGain(3), 8.0);
}

// c = exp(-1 / (T fs)): T fs = 1 sample gives 1/e.
TEST(KitConversion, RetentionCoefficients) {
    struct Case {
        double ms, rate;
        float expected;
    };
    const Case cases[] = {
        {1.0, 1000.0, 0.36787944f},      // e^-1
        {2.0, 1000.0, 0.60653066f},      // e^-1/2
        {10.0, 1000.0, 0.90483742f},     // e^-1/10
        {0.5, 48000.0, 0.95918946f},     // e^-1/24
        {10.0, 48000.0, 0.99791884f},    // e^-1/480
        {0.0, 48000.0, 0.0f},            // at once
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(kit::retentionCoefficient(c.ms, c.rate), c.expected) << c.ms << " ms at " << c.rate << " Hz";
    }
    // The longest time at the highest rate still moves.
    EXPECT_LT(kit::retentionCoefficient(10000.0, 768000.0), 1.0f);
}

// Hard knee above the threshold: gain = (level / threshold)^(1/R - 1).
TEST(KitConversion, HardKneeCurveEntries) {
    kit::Settings s;
    s.compThresholdDb = kit::linearToDb(0.5);  // entry 2 of 4 sits on the threshold
    s.compKneeDb = 0.0;
    s.curveSize = 4;
    struct Case {
        double ratio;
        std::vector<float> entries;
    };
    const Case cases[] = {
        {2.0, {1.0f, 1.0f, 1.0f, 0.81649658f, 0.70710678f}},  // 1.5^-1/2, 2^-1/2
        {4.0, {1.0f, 1.0f, 1.0f, 0.73778795f, 0.59460356f}},  // 1.5^-3/4, 2^-3/4
        {1.0, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        s.compRatio = c.ratio;
        const kit::Setup setup = kit::makeSetup(s);
        ASSERT_EQ(setup.curve.size(), 5u);
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_NEAR(setup.curve[k], c.entries[k], 2e-7) << "ratio " << c.ratio << " entry " << k;
        }
    }
}

// Soft knee of 8 dB around -12 dBFS, ratio 2 (slope 1/2):
// r = 1/2 (x + 12 + 4)^2 / 16 inside the knee, 1/2 (x + 12) above it.
TEST(KitConversion, SoftKneeGainReduction) {
    kit::Settings s;
    s.compThresholdDb = -12.0;
    s.compRatio = 2.0;
    s.compKneeDb = 8.0;
    struct Case {
        double levelDb, reductionDb;
    };
    const Case cases[] = {
        {-30.0, 0.0},  {-16.0, 0.0},   // below and at the lower edge
        {-14.0, 0.125}, {-12.0, 0.5},  // (2)^2/32, (4)^2/32
        {-10.0, 1.125}, {-8.0, 2.0},   // (6)^2/32, upper edge = 1/2 x 4
        {0.0, 6.0},                    // 1/2 x 12
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(kit::gainReductionDb(s, c.levelDb), c.reductionDb, 1e-12) << c.levelDb << " dBFS";
    }
    EXPECT_NEAR(kit::curveGain(s, kit::dbToLinear(-12.0)), 0.94406088, 1e-8);  // 10^(-0.5/20)
    EXPECT_EQ(kit::curveGain(s, 0.0), 1.0);
}

TEST(KitConversion, EverySettingReachesItsParameter) {
    kit::Settings s;
    s.sampleRate = 1000.0;
    s.detectorAttackMs = 1.0;   // e^-1
    s.detectorReleaseMs = 2.0;  // e^-1/2
    s.compAttackMs = 4.0;       // e^-1/4
    s.compReleaseMs = 5.0;      // e^-1/5
    s.gateOpenMs = 10.0;        // open to within 1 dB in 10 frames from the floor
    s.gateCloseMs = kit::kShortestMs;  // shorter than a sample: reached at once
    s.gateThresholdDb = -40.0;
    s.gateFloorDb = -60.0;
    s.outputGainSteps = 3;
    s.curveSize = 16;
    const kit::Setup setup = kit::makeSetup(s);
    const GateCompParams& p = setup.params;
    EXPECT_FLOAT_EQ(p.envAttackCoef, 0.36787944f);
    EXPECT_FLOAT_EQ(p.envReleaseCoef, 0.60653066f);
    EXPECT_FLOAT_EQ(p.compAttackCoef, 0.77880078f);
    EXPECT_FLOAT_EQ(p.compReleaseCoef, 0.81873075f);
    // ((1 - 10^(-1/20)) / (1 - 10^(-60/20)))^(1/10)
    EXPECT_FLOAT_EQ(p.gateOpenCoef, 0.80109864f);
    EXPECT_EQ(p.gateCloseCoef, 0.0f);
    EXPECT_FLOAT_EQ(p.gateThreshold, 0.01f);
    EXPECT_FLOAT_EQ(p.gateFloorGain, 0.001f);
    EXPECT_EQ(p.outputShift, 3);
    EXPECT_EQ(p.curveSize, 16);
    EXPECT_EQ(p.curveOffset, 0);
    EXPECT_EQ(p.curveMinLevel, 0.0f);
    EXPECT_EQ(p.curveGainScale, 1.0f);
    EXPECT_EQ(setup.curve.size(), 17u);
}

// The storage form fills what it is given and no more, and agrees with the
// allocating form.
TEST(KitConversion, PreallocatedStorage) {
    kit::Settings s;
    s.curveSize = 64;
    std::vector<float> storage(100, -5.0f);
    GateCompParams params{};
    ASSERT_TRUE(kit::computeParams(s, params, storage).ok());
    const kit::Setup setup = kit::makeSetup(s);
    EXPECT_EQ(std::vector<float>(storage.begin(), storage.begin() + 65), setup.curve);
    EXPECT_EQ(storage[65], -5.0f);
    EXPECT_EQ(params.envAttackCoef, setup.params.envAttackCoef);
}

TEST(KitConversion, InitialStateAndMeters) {
    const kit::Setup setup = kit::makeSetup(kit::Settings{});
    GateCompState state = kit::initialState(setup.params);
    EXPECT_EQ(state.envelope, 0.0f);
    EXPECT_EQ(state.compGain, 1.0f);
    EXPECT_EQ(state.gateGain, setup.params.gateFloorGain);  // starts closed
    EXPECT_FALSE(kit::readMeters(state).gainMeasured);      // reset marker

    state.inputPeak = 0.5f;
    state.envelopePeak = 0.25f;
    state.gainMeter = 0.5f;  // combined gain 0.75
    const kit::MeterReading r = kit::readMeters(state);
    EXPECT_EQ(r.inputPeak, 0.5f);
    EXPECT_EQ(r.envelopePeak, 0.25f);
    EXPECT_TRUE(r.gainMeasured);
    EXPECT_EQ(r.combinedGain, 0.75f);
    state.gainMeter = -0.999f;  // below -0.999 as a double: still the marker
    EXPECT_FALSE(kit::readMeters(state).gainMeasured);

    kit::resetMeters(state);
    EXPECT_EQ(state.inputPeak, 0.0f);
    EXPECT_EQ(state.envelopePeak, 0.0f);
    EXPECT_EQ(state.gainMeter, -1.0f);
    EXPECT_EQ(state.compGain, 1.0f);  // smoothers untouched
}

}  // namespace
