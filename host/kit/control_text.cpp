/*
 * Turns control values into display text and typed text back into values. formatValue chooses the
 * notation by field, unit and size. readValue goes the other way: it tries words first, then a
 * number with an optional unit, and converts to the control's own unit without limiting.
 * parseValue builds on it, dropping what could not be read and limiting the rest.
 */
#include "gatecomp/control_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace gatecomp::kit {

namespace {

// "µs" in UTF-8, as hosts and the editor's font take it.
constexpr const char* kMicroseconds = "\xc2\xb5s";

// Compares characters, not pointers, so the unit must be non-null.
bool isTime(const Control& c) { return std::string_view(c.unit) == "ms"; }

// The gate hold at its shortest holds nothing: that end of its range is "off".
bool offAtMinimum(const Control& c) { return c.field == SettingsField::GateHold; }

// The format must take exactly one double; text beyond 47 characters is cut off.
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
               // The casts matter: std::tolower is undefined for negative char values, such as
               // UTF-8 bytes where char is signed.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const char* groupName(ControlGroup group) noexcept {
    switch (group) {
        case ControlGroup::Detector: return "Detector";
        case ControlGroup::Key: return "Key";
        case ControlGroup::Compressor: return "Compressor";
        case ControlGroup::Gate: return "Gate";
        case ControlGroup::Output: return "Output";
        case ControlGroup::None: break;
    }
    return "";
}

double limit(const Control& c, double value) noexcept {
    // std::clamp would let NaN through. clampToRange turns NaN into the minimum instead, so the
    // two are not interchangeable.
    if (std::isnan(value)) return c.defaultValue;
    value = std::clamp(value, c.min, c.max);
    return c.kind == ValueKind::Real ? value : std::round(value);
}

std::string formatValue(const Control& c, double v) {
    // The value is stored in steps but shown in decibels, with its sign; readValue divides by the
    // same constant.
    if (c.field == SettingsField::OutputGainSteps) return printf1("%+.1f dB", v * kDbPerOutputStep);
    if (c.field == SettingsField::CompRatio) return printf1(v < 10.0 ? "%.1f:1" : "%.0f:1", v);
    if (isTime(c)) {
        if (offAtMinimum(c) && v <= c.min) return "off";
        // The size is tested before rounding: 1131.25 gives "1.13 s", 20 gives "20.0 ms" and 0.25
        // gives "250 µs".
        if (v >= 1000.0) return printf1("%.2f s", v / 1000.0);
        if (v >= 100.0) return printf1("%.0f ms", v);
        if (v >= 10.0) return printf1("%.1f ms", v);
        if (v >= 1.0) return printf1("%.2f ms", v);
        return printf1("%.3g ", v * 1000.0) + kMicroseconds;
    }
    if (c.kind == ValueKind::Toggle) return v >= 0.5 ? "on" : "off";
    if (c.kind == ValueKind::Enumeration) {
        for (const Choice& choice : c.choices) {
            // Needs an exact match; a value without a choice falls through to the unit formats
            // below.
            if (choice.value == v) return choice.label;
        }
    }
    if (std::string_view(c.unit) == "dB") return printf1("%.1f dB", v);
    if (std::string_view(c.unit) == "Hz") return v >= 1000.0 ? printf1("%.2f kHz", v / 1000.0) : printf1("%.0f Hz", v);
    if (std::string_view(c.unit) == "%") return printf1("%.0f %%", v);
    return printf1("%g", v);
}

TypedValue readValue(const Control& c, std::string_view text) {
    TypedValue typed;
    // A word sets number and value alike, since there is no unit to convert from.
    const auto word = [&](double value) {
        typed.reading = TypedValue::Reading::Value;
        typed.value = typed.number = value;
        return typed;
    };
    text = trim(text);
    if (c.kind == ValueKind::Toggle && lowerEquals(text, "on")) return word(1.0);
    if ((c.kind == ValueKind::Toggle || offAtMinimum(c)) && lowerEquals(text, "off")) return word(c.min);
    for (const Choice& choice : c.choices) {
        if (lowerEquals(text, choice.label)) return word(choice.value);
    }
    // The number: read alike in every locale (a host may have set one with a
    // decimal comma), with the sign "+" allowed as people write gains.
    std::string_view digits = text;
    // std::from_chars rejects a leading plus, so one is removed. "+-3" and "++3" keep theirs and
    // fail.
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-' && digits[1] != '+') digits.remove_prefix(1);
    double number = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // std::from_chars also accepts "inf" and "nan", hence the finite test. On failure typed goes
    // back as it was initialised.
    if (error != std::errc() || !std::isfinite(number)) return typed;
    // Whatever follows the number is the unit: "12 ms" leaves "ms".
    const std::string_view unit = trim(std::string_view(end, static_cast<std::size_t>(digits.data() + digits.size() - end)));
    typed.number = number;
    double value = number;
    // A bare number counts in the control's own unit, so for the output gain "2" means two steps,
    // not 2 dB.
    if (unit.empty() || lowerEquals(unit, c.unit)) {
        // the control's own unit
    } else if (c.field == SettingsField::CompRatio && trim(unit.substr(0, 1)) == ":" && trim(unit.substr(1)) == "1") {
    } else if (isTime(c) && lowerEquals(unit, "s")) {
        value = number * 1000.0;
    } else if (isTime(c) && (lowerEquals(unit, "us") || unit == kMicroseconds)) {
        // The micro sign spelling is compared byte for byte, while "us" may be in either case.
        value = number / 1000.0;
    } else if (std::string_view(c.unit) == "Hz" && lowerEquals(unit, "kHz")) {
        value = number * 1000.0;
    } else if (c.field == SettingsField::OutputGainSteps && lowerEquals(unit, "dB")) {
        // May give a fraction of a step; rounding is left to limit.
        value = number / kDbPerOutputStep;
    } else {
        // number holds what was typed, but value is not set, because the unit cannot be converted.
        typed.reading = TypedValue::Reading::OtherUnit;
        typed.unit = unit;
        return typed;
    }
    typed.reading = TypedValue::Reading::Value;
    typed.value = value;
    typed.withUnit = !unit.empty();
    return typed;
}

std::optional<double> parseValue(const Control& c, std::string_view text) {
    const TypedValue typed = readValue(c, text);
    if (typed.reading != TypedValue::Reading::Value) return std::nullopt;
    // A readable number outside the range is moved to the nearest end, not refused.
    return limit(c, typed.value);
}

// Must stay in step with the units readValue accepts. The views point at literals or at the
// control's own unit string, so nothing is copied.
std::vector<std::string_view> typedUnits(const Control& c) {
    if (c.field == SettingsField::OutputGainSteps) return {"dB"};
    if (c.field == SettingsField::CompRatio) return {":1"};
    if (isTime(c)) return {"ms", "s", "us", kMicroseconds};
    if (std::string_view(c.unit) == "Hz") return {"Hz", "kHz"};
    if (*c.unit) return {c.unit};
    return {};
}

}  // namespace gatecomp::kit
