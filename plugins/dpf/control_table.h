// The parameters of the CLAP and VST3 plugins: the LV2 plugins' input control
// ports (same symbols, order, names, units, ranges and defaults as
// lv2/bundle/gatecomp.ttl.in), then the three meters. The symbols and the
// settings they set come from lv2/controls.h; this table adds what a format
// without a port description file needs.
#pragma once

#include <cstddef>
#include <string_view>

#include "../../lv2/controls.h"

namespace gatecomp::plugins {

struct Control {
    const char* symbol;
    kit::SettingsField field;
    const char* name;
    const char* unit;  // "" for none
    float min;
    float max;
    float def;
    bool integer;
};

inline constexpr Control kControls[] = {
    {"comp_threshold", kit::SettingsField::CompThreshold, "Compressor threshold", "dB", -60.0f, 0.0f, -18.0f, false},
    {"comp_ratio", kit::SettingsField::CompRatio, "Compressor ratio", "", 1.0f, 20.0f, 4.0f, false},
    {"comp_knee", kit::SettingsField::CompKnee, "Compressor knee", "dB", 0.0f, 24.0f, 6.0f, false},
    {"comp_attack", kit::SettingsField::CompAttack, "Compressor attack", "ms", 0.1f, 200.0f, 5.0f, false},
    {"comp_release", kit::SettingsField::CompRelease, "Compressor release", "ms", 5.0f, 2000.0f, 120.0f, false},
    {"detector_attack", kit::SettingsField::DetectorAttack, "Detector attack", "ms", 0.0f, 10000.0f, 0.5f, false},
    {"detector_release", kit::SettingsField::DetectorRelease, "Detector release", "ms", 0.0f, 10000.0f, 50.0f, false},
    {"gate_threshold", kit::SettingsField::GateThreshold, "Gate threshold", "dB", -96.0f, 0.0f, -50.0f, false},
    {"gate_floor", kit::SettingsField::GateFloor, "Gate floor", "dB", -96.0f, 0.0f, -70.0f, false},
    {"gate_open", kit::SettingsField::GateOpen, "Gate open time", "ms", 0.1f, 200.0f, 1.0f, false},
    {"gate_close", kit::SettingsField::GateClose, "Gate close time", "ms", 1.0f, 2000.0f, 60.0f, false},
    {"output_gain", kit::SettingsField::OutputGainSteps, "Output gain (6 dB steps)", "", 0.0f, 5.0f, 0.0f, true},
};

inline constexpr std::size_t kControlCount = sizeof kControls / sizeof kControls[0];

// Meters, in dB, read after each block and then reset.
enum Meter { InputPeak, EnvelopePeak, Gain, kMeterCount };

struct MeterInfo {
    const char* symbol;
    const char* name;
};

inline constexpr MeterInfo kMeters[kMeterCount] = {
    {"input_peak", "Input peak"}, {"envelope_peak", "Envelope peak"}, {"gain", "Gain"}};
inline constexpr float kMeterMinDb = -240.0f;
inline constexpr float kMeterMaxDb = 24.0f;

constexpr bool sameAsLv2Ports() {
    if (kControlCount != lv2::kControlCount) return false;
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (std::string_view(kControls[i].symbol) != lv2::kControlPorts[i].symbol) return false;
        if (kControls[i].field != lv2::kControlPorts[i].field) return false;
    }
    return true;
}
static_assert(sameAsLv2Ports(), "the plugin parameters must be the LV2 control ports, in their order");

}  // namespace gatecomp::plugins
