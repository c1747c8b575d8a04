// The preset table.
#include "gatecomp/presets.h"

#include <algorithm>

#include "settings_members.h"

namespace gatecomp::kit {

namespace {

// Settings a preset leaves out keep their defaults (the sample rate and the
// curve size always do). The gate times are the times to open fully and to
// reach the floor (gatecomp/gate_times.h); those of the presets of release
// 1.0, which were time constants, are converted so that each gives the same
// coefficient as before (gateOpenTimeFromTimeConstant and
// gateCloseTimeFromTimeConstant of the 1.0 value, to a float that keeps the
// coefficient at 44.1, 48, 88.2 and 96 kHz). Since release 1.2 the presets
// take the guitar defaults of the gate (3 dB of hysteresis, the peak gate
// detector) where they leave them out; the bass preset keeps the shared
// detector, whose slow release rides the lowest notes without flutter, and
// the tight gate closes in 20 ms, so that it is at its floor within 35 ms of
// a note's end as its description says.
// A preset's settings: the library's, then those of the richer chain that
// differ from their defaults.
template <class Extras>
constexpr RichSettings withExtras(const Settings& library, Extras extras) {
    RichSettings s;
    static_cast<Settings&>(s) = library;
    extras(s);
    return s;
}

// The library's own chain: every extra step neutral, the library's defaults.
constexpr RichSettings libraryChain() {
    RichSettings s;
    s.gateHysteresisDb = 0.0;
    s.gateDetector = GateDetector::Shared;
    return s;
}

// clang-format off
constexpr Preset kPresets[] = {
    {"tight-gate", "Tight high-gain gate",
     "High-gain rhythm: the gate opens at once and shuts within milliseconds between chugs; light compression.",
     {{.compThresholdDb = -12.0, .compRatio = 2.0, .compKneeDb = 6.0, .compAttackMs = 5.0, .compReleaseMs = 80.0,
      .detectorAttackMs = 0.25, .detectorReleaseMs = 15.0,
      .gateThresholdDb = -40.0, .gateFloorDb = -90.0, .gateOpenMs = 0.55467009544372559, .gateCloseMs = 20.0}}},
    {"clean-compressor", "Clean compressor",
     "Clean and funk: even dynamics with the pick attack let through; the gate only catches hum between phrases.",
     {{.compThresholdDb = -24.0, .compRatio = 4.0, .compKneeDb = 12.0, .compAttackMs = 10.0, .compReleaseMs = 200.0,
      .detectorAttackMs = 0.5, .detectorReleaseMs = 50.0,
      .gateThresholdDb = -65.0, .gateFloorDb = -80.0, .gateOpenMs = 2.2186126708984375, .gateCloseMs = 1131.25}}},
    {"bass", "Bass",
     "Bass guitar: slow detector and compressor so low notes do not ripple the gain; a soft gate.",
     withExtras({.compThresholdDb = -20.0, .compRatio = 5.0, .compKneeDb = 6.0, .compAttackMs = 20.0,
                 .compReleaseMs = 300.0, .detectorAttackMs = 2.0, .detectorReleaseMs = 150.0,
                 .gateThresholdDb = -55.0, .gateFloorDb = -75.0, .gateOpenMs = 4.4370574951171875,
                 .gateCloseMs = 2147.5},
                [](RichSettings& s) { s.gateDetector = GateDetector::Shared; })},
    {"leveller", "Gentle leveller",
     "Evens out a whole performance: low ratio, wide knee, slow times; the gate stays out of the way.",
     {{.compThresholdDb = -30.0, .compRatio = 2.0, .compKneeDb = 24.0, .compAttackMs = 50.0, .compReleaseMs = 1000.0,
      .detectorAttackMs = 10.0, .detectorReleaseMs = 300.0,
      .gateThresholdDb = -80.0, .gateFloorDb = -90.0, .gateOpenMs = 11.093414306640625, .gateCloseMs = 6232.0}}},
    // The gate opens on the pick, not on the low string ringing under a palm
    // mute or on hum: the detector hears the key above 150 Hz; 6 dB of
    // hysteresis and a short hold keep it from chattering between chugs.
    {"rhythm-gate", "High-gain rhythm gate",
     "High-gain rhythm with palm mutes: a key high-pass, hysteresis and a short hold; shuts fast between chugs.",
     withExtras({.compThresholdDb = -14.0, .compRatio = 3.0, .compKneeDb = 6.0, .compAttackMs = 4.0,
                 .compReleaseMs = 80.0, .detectorAttackMs = 0.25, .detectorReleaseMs = 10.0,
                 .gateThresholdDb = -42.0, .gateFloorDb = -90.0, .gateOpenMs = 0.5, .gateCloseMs = 40.0},
                [](RichSettings& s) {
                    s.gateHysteresisDb = 6.0;
                    s.gateHoldMs = 15.0;
                    s.keyHighPassOn = true;
                    s.keyHighPassHz = 150.0;
                })},
    {"library", "Library chain",
     "The library's own chain, bit for bit: one gate threshold, the gate on the compressor's level detector, "
     "no extra steps (the defaults of release 1.1).",
     libraryChain()},
};
// clang-format on

constexpr bool exactInFloat(double value) { return static_cast<double>(static_cast<float>(value)) == value; }

// Plugin controls are floats: a preset's values must survive the trip through
// one, and lie in their controls' ranges so that no host limits them. A
// control's minimum survives it as well: the float nearest it is limited
// back to it.
constexpr bool presetsFitThePluginControls() {
    for (const Preset& p : kPresets) {
        for (const Control& c : allPluginControls()) {
            const double v = detail::readRich(p.settings, c.field);
            if (!(exactInFloat(v) || v == c.min) || v < c.min || v > c.max) return false;
        }
    }
    return true;
}
static_assert(presetsFitThePluginControls(), "preset values are exact in float and within their controls' ranges");

}  // namespace

std::span<const Preset> allPresets() noexcept { return kPresets; }

const Preset* findPreset(std::string_view name) noexcept {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const Preset& p : kPresets) {
        if (std::equal(p.name.begin(), p.name.end(), name.begin(), name.end(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return &p;
        }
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
