// The plugins' input control ports: their symbols and the settings they set,
// in the order of the bundle's port list (after the audio ports, before the
// meters). Shared by the plugin and the program that writes the presets.
#pragma once

#include <cstddef>

#include "gatecomp/host_kit.h"

namespace gatecomp::lv2 {

struct ControlPort {
    const char* symbol;
    kit::SettingsField field;  // the output gain port counts 6 dB steps, as the setting does
};

inline constexpr ControlPort kControlPorts[] = {
    {"comp_threshold", kit::SettingsField::CompThreshold},
    {"comp_ratio", kit::SettingsField::CompRatio},
    {"comp_knee", kit::SettingsField::CompKnee},
    {"comp_attack", kit::SettingsField::CompAttack},
    {"comp_release", kit::SettingsField::CompRelease},
    {"detector_attack", kit::SettingsField::DetectorAttack},
    {"detector_release", kit::SettingsField::DetectorRelease},
    {"gate_threshold", kit::SettingsField::GateThreshold},
    {"gate_floor", kit::SettingsField::GateFloor},
    {"gate_open", kit::SettingsField::GateOpen},
    {"gate_close", kit::SettingsField::GateClose},
    {"output_gain", kit::SettingsField::OutputGainSteps},
};

inline constexpr std::size_t kControlCount = sizeof kControlPorts / sizeof kControlPorts[0];

}  // namespace gatecomp::lv2
