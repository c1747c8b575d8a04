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

#include "gatecomp/controls.h"

namespace gatecomp::editor {

// The groups the editor shows the controls in, top to bottom.
enum class Group { Detector, Compressor, Gate, Output };
inline constexpr Group kGroups[] = {Group::Detector, Group::Compressor, Group::Gate, Group::Output};
const char* groupName(Group group) noexcept;
Group groupOf(const kit::Control& control) noexcept;

// The short label of a control inside its group ("Threshold" for the
// compressor threshold): the table's label without the group's word.
std::string shortLabel(const kit::Control& control);

// Slider position 0..1 of a value (clamped), and the value of a position
// (rounded to a whole number for integer controls).
double positionOf(const kit::Control& control, double value) noexcept;
double valueAt(const kit::Control& control, double position) noexcept;
// A value limited to the range, whole for integer controls; NaN gives the default.
double limit(const kit::Control& control, double value) noexcept;

std::string formatValue(const kit::Control& control, double value);
// A typed value: a number in the control's unit, optionally followed by the
// unit; times also take "s" and "us"/"µs", the ratio "4:1", the output gain
// "12 dB" (otherwise steps). Nothing for text that is not a value; the value
// is limited to the range.
std::optional<double> parseValue(const kit::Control& control, std::string_view text);

// The output gain control counts doublings of the output.
inline constexpr double kDbPerOutputStep = 6.020599913279624;

}  // namespace gatecomp::editor
