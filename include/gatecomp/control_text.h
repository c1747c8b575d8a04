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
#include <vector>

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

// What a typed text says, before the value is limited to the control's
// range: parseValue's reading, for callers that refuse a value out of range
// instead of limiting it (the gatecomp tool's options), or that take a plain
// number in a unit of their own.
struct TypedValue {
    enum class Reading {
        Value,      // a number with a unit the control takes (or none), or a word it takes
        NotAValue,  // no number or word at all
        OtherUnit,  // a number, followed by text that is no unit of the control
    };
    Reading reading = Reading::NotAValue;
    double value = 0.0;      // Value: in the control's unit, not limited
    double number = 0.0;     // Value, OtherUnit: the number as typed (for a word, its value)
    bool withUnit = false;   // Value: a unit followed the number
    std::string unit;        // OtherUnit: what followed the number
};
TypedValue readValue(const Control& control, std::string_view text);

// The units a control's values may be typed with, in the order a message
// lists them ("ms", "s", "us"): empty for a control that takes plain numbers
// only. ":1" stands for the ratio's "4:1".
std::vector<std::string_view> typedUnits(const Control& control);

}  // namespace gatecomp::kit
