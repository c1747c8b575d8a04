// The gate's open and close coefficients from times a guitarist reads, and
// the conversion of earlier releases' time constants that keeps their sound.
#include <gtest/gtest.h>

#include <cmath>

#include "gatecomp/gate_times.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/presets.h"

namespace {

using namespace gatecomp::kit;

// The gain after `frames` frames of the smoother from `from` toward `to`.
double after(double frames, float c, double from, double to) { return to + std::pow(double(c), frames) * (from - to); }

TEST(GateTimes, TheGainIsWithinOneDecibelAfterTheTime) {
    struct Case {
        double ms, floorDb, rate;
    };
    for (const Case c : {Case{1.0, -70.0, 48000.0}, Case{60.0, -70.0, 48000.0}, Case{250.0, -140.0, 44100.0},
                         Case{2000.0, -20.0, 96000.0}}) {
        const double floor = dbToLinear(c.floorDb), frames = c.ms / 1000.0 * c.rate;
        const float open = gateOpenCoefficient(c.ms, c.floorDb, c.rate);
        const float close = gateCloseCoefficient(c.ms, c.floorDb, c.rate);
        EXPECT_LT(open, 1.0f);
        EXPECT_LT(close, 1.0f);
        EXPECT_NEAR(linearToDb(after(frames, open, floor, 1.0)), -1.0, 0.05) << c.ms << " ms open";
        EXPECT_NEAR(linearToDb(after(frames, close, 1.0, floor)), c.floorDb + 1.0, 0.05) << c.ms << " ms close";
    }
    // The longest time at the highest rate still moves.
    EXPECT_LT(gateOpenCoefficient(10000.0, -3.0, 768000.0), 1.0f);
    // At once, or with nowhere to go: a floor within 1 dB of unity.
    EXPECT_EQ(gateOpenCoefficient(0.0, -70.0, 48000.0), 0.0f);
    EXPECT_EQ(gateCloseCoefficient(0.0, -70.0, 48000.0), 0.0f);
    EXPECT_EQ(gateCloseCoefficient(100.0, -0.5, 48000.0), 0.0f);
    EXPECT_EQ(gateOpenCoefficient(100.0, 0.0, 48000.0), 0.0f);
}

// A time constant of an earlier release converts to the time that gives the
// same coefficient, at any sample rate.
TEST(GateTimes, TimeConstantsConvertToTheSameCoefficient) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        for (const double floorDb : {-90.0, -70.0, -40.0}) {
            for (const double ms : {0.25, 1.0, 15.0, 60.0, 500.0}) {
                const float old = retentionCoefficient(ms, rate);
                EXPECT_NEAR(gateOpenCoefficient(gateOpenTimeFromTimeConstant(ms, floorDb), floorDb, rate), old, 2e-7f);
                EXPECT_NEAR(gateCloseCoefficient(gateCloseTimeFromTimeConstant(ms, floorDb), floorDb, rate), old, 2e-7f);
            }
        }
    }
    EXPECT_NEAR(gateCloseTimeFromTimeConstant(60.0, -70.0), 609.7, 0.1);
    EXPECT_NEAR(gateOpenTimeFromTimeConstant(1.0, -70.0), 2.218, 0.001);
}

// The presets of release 1.0 gave their gate times as time constants; their
// converted times give the same coefficients. (The tight gate's close time
// changed in release 1.2, to 20 ms, so that it shuts between chugs as its
// description says: 0 here.)
TEST(GateTimes, PresetsKeepTheCoefficientsOfRelease10) {
    struct Old {
        const char* name;
        double openMs, closeMs;
    };
    for (const Old old : {Old{"tight-gate", 0.25, 0.0}, Old{"clean-compressor", 1.0, 100.0}, Old{"bass", 2.0, 200.0},
                          Old{"leveller", 5.0, 500.0}}) {
        const Preset* p = findPreset(old.name);
        ASSERT_NE(p, nullptr) << old.name;
        for (const double rate : {44100.0, 48000.0, 96000.0}) {
            const Settings& s = p->settings;
            EXPECT_EQ(gateOpenCoefficient(s.gateOpenMs, s.gateFloorDb, rate), retentionCoefficient(old.openMs, rate))
                << old.name << " at " << rate;
            if (old.closeMs == 0.0) continue;
            EXPECT_EQ(gateCloseCoefficient(s.gateCloseMs, s.gateFloorDb, rate), retentionCoefficient(old.closeMs, rate))
                << old.name << " at " << rate;
        }
    }
}

}  // namespace
