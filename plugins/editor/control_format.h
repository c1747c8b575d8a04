// How the editor shows and takes a control's value: the slider position of a
// value (logarithmic controls spread equal ratios evenly), the text a
// musician reads ("-18.0 dB", "120 ms", "4.0:1", "+12.0 dB") and the text a
// musician types. The rows are the plugin controls of the control table;
// a control's index is its plugin parameter id.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "gatecomp/control_text.h"
#include "gatecomp/controls.h"

namespace gatecomp::editor {

// The groups the editor shows the controls in, in reading order (the control
// table gives each control its group).
using Group = kit::ControlGroup;
inline constexpr Group kGroups[] = {Group::Detector, Group::Key, Group::Compressor, Group::Gate, Group::Output};
using kit::groupName;
constexpr Group groupOf(const kit::Control& control) noexcept { return control.group; }

// Toggles and enumerations are switches (a click flips a toggle; an
// enumeration shows every choice and takes the one clicked), the other
// controls sliders.
constexpr bool isSwitch(const kit::Control& control) noexcept {
    return control.kind == kit::ValueKind::Toggle || control.kind == kit::ValueKind::Enumeration;
}
// The next value of a switch, after the last the first (what a click on a
// toggle sets).
double nextSwitchValue(const kit::Control& control, double value) noexcept;

// The short label of a control inside its group ("Threshold" for the
// compressor threshold): the table's label without the group's word.
std::string shortLabel(const kit::Control& control);

// Slider position 0..1 of a value (clamped), and the value of a position
// (rounded to a whole number for integer controls).
double positionOf(const kit::Control& control, double value) noexcept;
double valueAt(const kit::Control& control, double position) noexcept;
// The text of a value and the value of a typed text: the kit's, which the
// plugin formats give to hosts too.
using kit::formatValue;
using kit::kDbPerOutputStep;
using kit::limit;
using kit::parseValue;

}  // namespace gatecomp::editor
