/*
 * Converts control values between three forms: the number itself, a slider position and text.
 * Values from the slider and from typed text pass through limit before they are returned, so both
 * obey the same range and rounding. formatValue picks a unit by size, and parseValue accepts those
 * units back, scaling them to the control's own.
 */
#include "control_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gatecomp::editor {

namespace {

using kit::SettingsField;

bool isTime(const kit::Control& c) { return std::string_view(c.unit) == "ms"; }

std::string printf1(const char* format, double v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool lowerEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const char* groupName(Group group) noexcept {
    switch (group) {
        case Group::Detector: return "Detector";
        case Group::Key: return "Key";
        case Group::Compressor: return "Compressor";
        case Group::Gate: return "Gate";
        case Group::Output: return "Output";
        case Group::None: break;
    }
    return "";
}

// limit makes the value whole first, so the step lands on a valid choice. For a range of 0 to 1, 0
// gives 1, and 1 gives 2, which is past the maximum and wraps to 0.
double nextSwitchValue(const kit::Control& control, double value) noexcept {
    const double next = limit(control, value) + 1.0;
    return next > control.max ? control.min : next;
}

std::string shortLabel(const kit::Control& control) {
    std::string label = control.label;
    const std::string group = groupName(groupOf(control));
    // The comparison ignores case, and the extra character erased is the space after the group's
    // word: "Compressor threshold" becomes "threshold", then "Threshold".
    if (label.size() > group.size() && lowerEquals(std::string_view(label).substr(0, group.size()), group)) {
        label.erase(0, group.size() + 1);
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    }
    if (control.field == SettingsField::OutputGainSteps) return "Gain";
    if (const auto p = label.find(" time"); p != std::string::npos) label.erase(p);
    return label;
}

double limit(const kit::Control& c, double value) noexcept {
    // NaN is tested first because clamp would return it unchanged; infinities go to the nearer end
    // of the range.
    if (std::isnan(value)) return c.defaultValue;
    value = std::clamp(value, c.min, c.max);
    return c.kind == kit::ValueKind::Real ? value : std::round(value);
}

double positionOf(const kit::Control& c, double value) noexcept {
    value = limit(c, value);
    if (c.max <= c.min) return 0.0;
    // Needs a minimum above zero. With a range of 1 to 100, the value 10 gives log(10) / log(100)
    // = 0.5, and valueAt turns 0.5 back into 1 * 100^0.5 = 10.
    if (c.scale == kit::Scale::Logarithmic) return std::log(value / c.min) / std::log(c.max / c.min);
    return (value - c.min) / (c.max - c.min);
}

double valueAt(const kit::Control& c, double position) noexcept {
    position = std::clamp(position, 0.0, 1.0);
    const double v = c.scale == kit::Scale::Logarithmic ? c.min * std::pow(c.max / c.min, position)
                                                        : c.min + position * (c.max - c.min);
    return limit(c, v);
}

std::string formatValue(const kit::Control& c, double v) {
    // The stored value counts steps, so 2 is shown as 2 * 6.0206, "+12.0 dB".
    if (c.field == SettingsField::OutputGainSteps) return printf1("%+.1f dB", v * kDbPerOutputStep);
    if (c.field == SettingsField::CompRatio) return printf1(v < 10.0 ? "%.1f:1" : "%.0f:1", v);
    if (isTime(c)) {
        // Larger times get fewer decimals: 1500 reads "1.50 s", 120 "120 ms", 12 "12.0 ms", and
        // 0.5 "500 us".
        if (v >= 1000.0) return printf1("%.2f s", v / 1000.0);
        if (v >= 100.0) return printf1("%.0f ms", v);
        if (v >= 10.0) return printf1("%.1f ms", v);
        if (v >= 1.0) return printf1("%.2f ms", v);
        return printf1("%.3g us", v * 1000.0);
    }
    if (c.kind == kit::ValueKind::Toggle) return v >= 0.5 ? "on" : "off";
    if (c.kind == kit::ValueKind::Enumeration) {
        for (const kit::Choice& choice : c.choices) {
            // An exact comparison: a value that matches no choice falls through to the unit
            // formats below.
            if (choice.value == v) return choice.label;
        }
    }
    if (std::string_view(c.unit) == "dB") return printf1("%.1f dB", v);
    if (std::string_view(c.unit) == "Hz") return v >= 1000.0 ? printf1("%.2f kHz", v / 1000.0) : printf1("%.0f Hz", v);
    if (std::string_view(c.unit) == "%") return printf1("%.0f %%", v);
    return printf1("%g", v);
}

std::optional<double> parseValue(const kit::Control& c, std::string_view text) {
    text = trim(text);
    if (c.kind == kit::ValueKind::Toggle && lowerEquals(text, "on")) return 1.0;
    if (c.kind == kit::ValueKind::Toggle && lowerEquals(text, "off")) return 0.0;
    // strtod needs a terminated string, which a string_view does not promise. The copy must also
    // outlive unit, which points into it.
    const std::string s(text);
    char* end = nullptr;
    const double number = std::strtod(s.c_str(), &end);
    // Rejects text without a leading number, and also "nan", "inf" and numbers too large for a
    // double, all of which strtod accepts.
    if (end == s.c_str() || !std::isfinite(number)) return std::nullopt;
    const std::string_view unit = trim(std::string_view(end));
    double value = number;
    if (unit.empty() || lowerEquals(unit, c.unit)) {
        // the control's own unit
    } else if (c.field == SettingsField::CompRatio && trim(unit.substr(0, 1)) == ":" && trim(unit.substr(1)) == "1") {
    } else if (isTime(c) && lowerEquals(unit, "s")) {
        value = number * 1000.0;
    } else if (isTime(c) && (lowerEquals(unit, "us") || unit == "\xc2\xb5s")) {
        // The micro sign is matched as its two UTF-8 bytes, because lowerEquals folds case one
        // byte at a time.
        value = number / 1000.0;
    } else if (std::string_view(c.unit) == "Hz" && lowerEquals(unit, "kHz")) {
        value = number * 1000.0;
    } else if (c.field == SettingsField::OutputGainSteps && lowerEquals(unit, "dB")) {
        // "12 dB" gives about 1.993 steps, which limit rounds to 2, so the rounded text from
        // formatValue reads back as the same step.
        value = number / kDbPerOutputStep;
    } else {
        return std::nullopt;
    }
    return limit(c, value);
}

}  // namespace gatecomp::editor
