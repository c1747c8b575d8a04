// The host's bypass switch in CLAP and VST3 is the richer chain's `enabled`
// control inverted: the framework passes a bypass-designated parameter's value
// on unchanged, and a bypass parameter is 1 when the plugin is bypassed. The
// plugin and its editor both translate with these, so that the editor's
// "Enabled" and the host's "Bypass" always agree.
#pragma once

#include <cstddef>

#include "gatecomp/controls.h"

namespace gatecomp::plugins {

// The row of the enabled control, whose parameter hosts see as their bypass.
inline const std::size_t kEnabledControl = kit::indexOf(kit::SettingsField::Enabled);

// The bypass parameter's value for a value of the enabled control, and back
// (1 - v either way: both toggles are 0 or 1; NaN stays NaN, which the
// processor ignores, and values past either end stay past the other).
inline double invertToggle(double value) { return 1.0 - value; }

// A control's value as its parameter carries it, and back.
inline double parameterValue(std::size_t control, double value) {
    return control == kEnabledControl ? invertToggle(value) : value;
}
inline double controlValue(std::size_t control, double parameterValue) {
    return control == kEnabledControl ? invertToggle(parameterValue) : parameterValue;
}

}  // namespace gatecomp::plugins
