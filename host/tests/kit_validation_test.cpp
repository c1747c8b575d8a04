// Settings that make no sense are refused with the field and a readable
// rule, and nothing is written for them.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "gatecomp/host_kit.h"

namespace kit = gatecomp::kit;
using kit::SettingsField;

namespace {

// One row of the refusal table. Its change spoils a single setting of otherwise default settings,
// so the row relies on the defaults being valid: the field and the text reported then belong to
// that setting alone.
struct BadCase {
    const char* what;
    std::function<void(kit::Settings&)> change;
    SettingsField field;
    // Need only occur somewhere in the message, so a row can pin just the part that matters:
    // "10000 ms" pins the upper limit that a release of 60000 ms breaks.
    const char* inMessage;
};

// NaN compares false with every number, so a range check that only asks whether a value is below
// the minimum or above the maximum would let it through.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const BadCase kBadCases[] = {
    {"sample rate 0", [](kit::Settings& s) { s.sampleRate = 0.0; }, SettingsField::SampleRate, "sample rate 0 Hz"},
    {"sample rate NaN", [](kit::Settings& s) { s.sampleRate = kNaN; }, SettingsField::SampleRate, "sample rate"},
    {"ratio below 1", [](kit::Settings& s) { s.compRatio = 0.5; }, SettingsField::CompRatio,
     "compressor ratio 0.5: must be between 1"},
    {"threshold above 0 dBFS", [](kit::Settings& s) { s.compThresholdDb = 3.0; }, SettingsField::CompThreshold,
     "compressor threshold 3 dB"},
    {"negative knee", [](kit::Settings& s) { s.compKneeDb = -1.0; }, SettingsField::CompKnee, "knee"},
    {"negative attack", [](kit::Settings& s) { s.compAttackMs = -1.0; }, SettingsField::CompAttack,
     "compressor attack -1 ms"},
    {"negative release", [](kit::Settings& s) { s.compReleaseMs = -0.1; }, SettingsField::CompRelease, "release"},
    {"negative detector attack", [](kit::Settings& s) { s.detectorAttackMs = -2.0; },
     SettingsField::DetectorAttack, "detector attack"},
    {"detector release NaN", [](kit::Settings& s) { s.detectorReleaseMs = kNaN; }, SettingsField::DetectorRelease,
     "detector release"},
    {"release of a minute", [](kit::Settings& s) { s.compReleaseMs = 60000.0; }, SettingsField::CompRelease,
     "10000 ms"},
    {"gate floor above 0 dB", [](kit::Settings& s) { s.gateFloorDb = 6.0; }, SettingsField::GateFloor,
     "gate floor 6 dB"},
    {"gate threshold too low", [](kit::Settings& s) { s.gateThresholdDb = -200.0; }, SettingsField::GateThreshold,
     "gate threshold"},
    {"negative gate open", [](kit::Settings& s) { s.gateOpenMs = -1.0; }, SettingsField::GateOpen, "gate open"},
    {"gate open of 0 (times start above 0)", [](kit::Settings& s) { s.gateOpenMs = 0.0; }, SettingsField::GateOpen,
     "gate open time 0 ms: must be between 0.00001 and 10000 ms"},
    {"gate close infinite", [](kit::Settings& s) { s.gateCloseMs = std::numeric_limits<double>::infinity(); },
     SettingsField::GateClose, "gate close"},
    {"31 output steps", [](kit::Settings& s) { s.outputGainSteps = 31; }, SettingsField::OutputGainSteps,
     "must be a whole number from 0 to 30"},
    {"negative output steps", [](kit::Settings& s) { s.outputGainSteps = -1; }, SettingsField::OutputGainSteps,
     "output gain"},
    {"curve size 0", [](kit::Settings& s) { s.curveSize = 0; }, SettingsField::CurveSize, "curve size 0"},
    {"curve size huge", [](kit::Settings& s) { s.curveSize = 10000000; }, SettingsField::CurveSize,
     "from 1 to 65536"},
};

TEST(KitValidation, RefusesNonsense) {
    for (const BadCase& c : kBadCases) {
        // Fresh defaults for each row, so that one row's bad value does not carry over into the
        // next.
        kit::Settings s;
        c.change(s);
        const kit::SettingsCheck check = kit::validate(s);
        EXPECT_EQ(check.field, c.field) << c.what;
        // The message is made from the settings that were checked, because it quotes the refused
        // value, as in "compressor ratio 0.5".
        EXPECT_NE(check.message(s).find(c.inMessage), std::string::npos) << c.what << ": " << check.message(s);

        // Neither form produces parameters for them.
        GateCompParams params{};
        // A marker that no accepted curve size can equal, since sizes start at 1; finding it again
        // below shows the block was left alone.
        params.curveSize = -7;
        // The largest accepted curve, 65536, takes 65537 entries, so 70000 rules out short storage
        // as the reason for a refusal. The row with size 10000000 would not fit, yet must still be
        // reported as a bad curve size, not as bad storage.
        std::vector<float> curve(70000, 3.0f);
        EXPECT_EQ(kit::computeParams(s, params, curve).field, c.field) << c.what;
        EXPECT_EQ(params.curveSize, -7) << c.what;
        EXPECT_EQ(curve[0], 3.0f) << c.what;
        // The allocating form returns the setup itself, so it reports a refusal by throwing.
        EXPECT_THROW(kit::makeSetup(s), kit::SettingsError) << c.what;
    }
}

TEST(KitValidation, AcceptsTheEdgesOfEveryRange) {
    const std::vector<std::function<void(kit::Settings&)>> edges = {
        [](kit::Settings& s) { s.compRatio = 1.0; },
        [](kit::Settings& s) { s.compRatio = 100.0; },
        [](kit::Settings& s) { s.compKneeDb = 0.0; },
        [](kit::Settings& s) { s.compThresholdDb = 0.0; },
        [](kit::Settings& s) {
            // All the times go to the shortest one together; 0 itself lies outside the range.
            s.compAttackMs = s.compReleaseMs = s.detectorAttackMs = s.detectorReleaseMs = kit::kShortestMs;
            s.gateOpenMs = s.gateCloseMs = kit::kShortestMs;
        },
        [](kit::Settings& s) { s.gateCloseMs = 10000.0; },
        [](kit::Settings& s) { s.gateFloorDb = 0.0; },
        [](kit::Settings& s) { s.outputGainSteps = 30; },
        [](kit::Settings& s) { s.curveSize = 1; },
        [](kit::Settings& s) { s.curveSize = 65536; },
        [](kit::Settings& s) { s.sampleRate = 8000.0; },
        [](kit::Settings& s) { s.sampleRate = 768000.0; },
    };
    for (std::size_t i = 0; i < edges.size(); ++i) {
        kit::Settings s;
        edges[i](s);
        EXPECT_TRUE(kit::validate(s).ok()) << "edge " << i << ": " << kit::validate(s).message(s);
        // Goes past validation and builds the curve too, from 2 entries for size 1 up to 65537 for
        // size 65536.
        EXPECT_NO_THROW(kit::makeSetup(s)) << "edge " << i;
    }
}

// The shortest time reaches its target at once, as a time of 0 would, at
// every accepted sample rate.
TEST(KitValidation, ShortestTimeIsAtOnce) {
    for (double rate : {kit::rangeOf(SettingsField::SampleRate).min, 48000.0, kit::rangeOf(SettingsField::SampleRate).max}) {
        // The highest rate is the hardest case: 0.00001 ms at 768000 Hz is 0.00768 samples, and
        // exp(-1/0.00768) is about 3e-57, too small for a float, so it rounds to exactly 0.
        EXPECT_EQ(kit::retentionCoefficient(kit::kShortestMs, rate), 0.0f) << rate;
        // A coefficient of 1 would freeze a smoother. 10000 ms at 768000 Hz is 7680000 samples,
        // which puts the coefficient about 1.3e-7 below 1, some two float steps.
        EXPECT_LT(kit::retentionCoefficient(kit::kLongestMs, rate), 1.0f) << rate;
    }
}

TEST(KitValidation, CurveStorageTooSmall) {
    kit::Settings s;
    s.curveSize = 8;
    std::vector<float> curve(8, 3.0f);  // needs 9
    GateCompParams params{};
    const kit::SettingsCheck check = kit::computeParams(s, params, curve);
    // The settings themselves are valid here, so the refusal names the storage instead of a
    // setting.
    EXPECT_EQ(check.field, SettingsField::CurveStorage);
    EXPECT_NE(check.message(s).find("curve storage"), std::string::npos);
    EXPECT_EQ(params.curveSize, 0);
    EXPECT_EQ(curve[0], 3.0f);
}

TEST(KitValidation, ErrorCarriesTheCheck) {
    kit::Settings s;
    s.compRatio = 0.25;
    try {
        kit::makeSetup(s);
        FAIL() << "no error";
    } catch (const kit::SettingsError& e) {
        EXPECT_EQ(e.check().field, SettingsField::CompRatio);
        // Compares the whole text, so the exception must carry the complete message, value and
        // both limits included.
        EXPECT_STREQ(e.what(), "compressor ratio 0.25: must be between 1 and 100");
    }
}

}  // namespace
