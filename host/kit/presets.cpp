// The preset table.
#include "gatecomp/presets.h"

namespace gatecomp::kit {

namespace {

constexpr Settings makeSettings(double compThresholdDb, double compRatio, double compKneeDb, double compAttackMs,
                                double compReleaseMs, double detectorAttackMs, double detectorReleaseMs,
                                double gateThresholdDb, double gateFloorDb, double gateOpenMs, double gateCloseMs,
                                int outputGainSteps) {
    Settings s;
    s.compThresholdDb = compThresholdDb;
    s.compRatio = compRatio;
    s.compKneeDb = compKneeDb;
    s.compAttackMs = compAttackMs;
    s.compReleaseMs = compReleaseMs;
    s.detectorAttackMs = detectorAttackMs;
    s.detectorReleaseMs = detectorReleaseMs;
    s.gateThresholdDb = gateThresholdDb;
    s.gateFloorDb = gateFloorDb;
    s.gateOpenMs = gateOpenMs;
    s.gateCloseMs = gateCloseMs;
    s.outputGainSteps = outputGainSteps;
    return s;
}

// clang-format off
constexpr Preset kPresets[] = {
    {"tight-gate", "Tight high-gain gate",
     "High-gain rhythm: the gate opens at once and shuts within milliseconds between chugs; light compression.",
     //           threshold ratio knee attack release | detector att rel | gate thr floor open close | out
     makeSettings(-12.0,    2.0,  6.0, 5.0,   80.0,     0.25,        15.0, -40.0,   -90.0, 0.25, 15.0,  0)},
    {"clean-compressor", "Clean compressor",
     "Clean and funk: even dynamics with the pick attack let through; the gate only catches hum between phrases.",
     makeSettings(-24.0,    4.0,  12.0, 10.0, 200.0,    0.5,         50.0, -65.0,   -80.0, 1.0,  100.0, 0)},
    {"bass", "Bass",
     "Bass guitar: slow detector and compressor so low notes do not ripple the gain; a soft gate.",
     makeSettings(-20.0,    5.0,  6.0, 20.0,  300.0,    2.0,         150.0, -55.0,  -75.0, 2.0,  200.0, 0)},
    {"leveller", "Gentle leveller",
     "Evens out a whole performance: low ratio, wide knee, slow times; the gate stays out of the way.",
     makeSettings(-30.0,    2.0,  24.0, 50.0, 1000.0,   10.0,        300.0, -80.0,  -90.0, 5.0,  500.0, 0)},
};
// clang-format on

constexpr bool exactInFloat(double value) { return static_cast<double>(static_cast<float>(value)) == value; }

constexpr bool allExactInFloat() {
    for (const Preset& p : kPresets) {
        const Settings& s = p.settings;
        for (double v : {s.compThresholdDb, s.compRatio, s.compKneeDb, s.compAttackMs, s.compReleaseMs,
                         s.detectorAttackMs, s.detectorReleaseMs, s.gateThresholdDb, s.gateFloorDb, s.gateOpenMs,
                         s.gateCloseMs}) {
            if (!exactInFloat(v)) return false;
        }
    }
    return true;
}
static_assert(allExactInFloat(), "plugin controls are floats: preset values must survive the trip through one");

}  // namespace

std::span<const Preset> allPresets() noexcept { return kPresets; }

const Preset* findPreset(std::string_view name) noexcept {
    for (const Preset& p : kPresets) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

std::string presetNames() {
    std::string names;
    for (const Preset& p : kPresets) {
        if (!names.empty()) names += ", ";
        names += p.name;
    }
    return names;
}

}  // namespace gatecomp::kit
