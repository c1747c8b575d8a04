// A control's value as text, the way a musician reads and types it: the
// editor shows it, the plugin formats give it to hosts (a CLAP host's
// parameter text, a VST3 host's parameter string) and take it back from them.
// One reading and one writing for every place a value appears as text.
//
// C++20, part of the host kit (gatecomp_host_kit).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gatecomp/controls.h"

namespace gatecomp::kit {

// The output gain control counts doublings of the output.
inline constexpr double kDbPerOutputStep = 6.020599913279624;

// The name a plugin shows a group of controls under ("Compressor"); "" for None.
const char* groupName(ControlGroup group) noexcept;

// A value limited to the control's range, whole for integer controls; NaN
// gives the default.
double limit(const Control& control, double value) noexcept;

// "-18.0 dB", "120 ms", "500 µs", "0.20 s", "4.0:1", "+12.0 dB" (the output
// gain), "2.00 kHz", "100 %", "on"/"off", a choice's label; the gate hold at
// its shortest, which holds nothing, reads "off".
std::string formatValue(const Control& control, double value);

// A typed value: a number in the control's unit, optionally followed by the
// unit; times also take "s" and "us"/"µs" (and the gate hold "off"), the
// ratio "4:1", the output gain "12 dB" (otherwise steps), frequencies "kHz",
// toggles "on" and "off", enumerations a choice's label. Nothing for text
// that is not a value; the value is limited to the range.
std::optional<double> parseValue(const Control& control, std::string_view text);

}  // namespace gatecomp::kit
