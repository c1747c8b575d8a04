#include "settings_options.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cli_error.h"
#include "gatecomp/presets.h"

namespace gatecomp::cli {

namespace {

using kit::SettingsField;

// The value that turns off the toggle an option switches.
constexpr std::string_view kOff = "off";

// One option per setting that has one in the control table, and --preset.
constexpr std::size_t countOptions() {
    std::size_t n = 0;
    for (const kit::Control& c : kit::allControls()) n += c.option.name != nullptr;
    return n;
}

constexpr auto kOptionDefs = [] {
    std::array<OptionDef, countOptions() + 1> defs{};
    std::size_t n = 0;
    for (const kit::Control& c : kit::allControls()) {
        if (c.option.name) defs[n++] = OptionDef{c.option.name, !c.option.flag};
    }
    defs[n] = OptionDef{"preset", true};
    return defs;
}();

constexpr double kDbPerDoubling = 6.020599913279624;  // 20 log10(2)

const char* optionUnit(const kit::Control& c) { return c.option.unit ? c.option.unit : c.unit; }

// A value in the option's units: "-120 to 0 dB", "0 to 180 dB in steps of 6".
std::string optionRange(const kit::Control& c) {
    std::string text = kit::formatNumber(c.min * c.option.perUnit) + " to " +
                       kit::formatNumber(c.max * c.option.perUnit);
    if (*optionUnit(c)) text += std::string(" ") + optionUnit(c);
    if (c.option.perUnit != 1.0) text += " in steps of " + kit::formatNumber(c.option.perUnit);
    return text;
}

// An option that counts in steps of the control ("--output-gain 12" gives 2
// steps); for dB steps of doublings, 12.04 (2 exact doublings) is accepted too.
double stepsOf(const kit::Control& c, const std::string& name, const std::string& text) {
    const double value = parseNumber(name, text);
    const double per = c.option.perUnit;
    const double steps = std::round(value / per);
    const bool doublings = std::string_view(optionUnit(c)) == "dB" && per == 6.0;
    const bool onStep = std::fabs(value - per * steps) < 0.01 ||
                        (doublings && std::fabs(value - kDbPerDoubling * steps) < 0.01);
    if (!onStep || steps < c.min || steps > c.max) {
        throw UsageError(name + " " + text + ": must be a multiple of " + kit::formatNumber(per) + " " +
                         optionUnit(c) + " from " + kit::formatNumber(c.min * per) + " to " +
                         kit::formatNumber(c.max * per) + " (" + kit::formatNumber(c.min * per) + ", " +
                         kit::formatNumber((c.min + 1) * per) + ", " + kit::formatNumber((c.min + 2) * per) +
                         ", ...)");
    }
    return steps;
}

// The value an option gives, in the control's units; an enumeration's
// choice by its label or its number.
double valueOfOption(const kit::Control& c, const std::string& text) {
    const std::string name = optionName(c.option.name);
    if (c.option.perUnit != 1.0) return stepsOf(c, name, text);
    for (const kit::Choice& choice : c.choices) {
        if (text == choice.label) return choice.value;
    }
    if (!c.choices.empty()) {
        std::string labels;
        for (const kit::Choice& choice : c.choices) labels += (labels.empty() ? "" : ", ") + std::string(choice.label);
        const long whole = parseWholeNumber(name, text);
        for (const kit::Choice& choice : c.choices) {
            if (static_cast<double>(whole) == choice.value) return choice.value;
        }
        throw UsageError(name + " " + text + ": must be one of " + labels);
    }
    if (c.kind == kit::ValueKind::Real) return parseNumber(name, text);
    const long whole = parseWholeNumber(name, text);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) {
        throw UsageError(name + " " + text + ": too large");
    }
    return static_cast<double>(whole);
}

// The settings to start from: the preset's, or the defaults; with a
// deliverable of one's own (--build, --library), which has the library's
// steps alone, the library's chain.
kit::RichSettings presetFromArguments(const Arguments& args) {
    const std::optional<std::string> name = args.value("preset");
    if (!name) {
        const bool deliverable = args.value("build").has_value() || args.value("library").has_value();
        return deliverable ? kit::neutralRichSettings() : kit::RichSettings{};
    }
    const kit::Preset* preset = kit::findPreset(*name);
    if (!preset) {
        throw UsageError("--preset " + (name->empty() ? std::string("''") : *name) +
                         ": no such preset (presets: " + kit::presetNames() + ")");
    }
    return preset->settings;
}

}  // namespace

std::span<const OptionDef> settingsOptions() { return kOptionDefs; }

double parseNumber(const std::string& option, const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        throw UsageError(option + " " + (text.empty() ? "''" : text) + ": not a number");
    }
    return value;
}

long parseWholeNumber(const std::string& option, const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc::result_out_of_range) throw UsageError(option + " " + text + ": too large");
    if (ec != std::errc() || ptr != end) {
        throw UsageError(option + " " + (text.empty() ? "''" : text) + ": not a whole number");
    }
    return value;
}

kit::RichSettings settingsFromArguments(const Arguments& args) {
    kit::RichSettings settings = presetFromArguments(args);
    for (const kit::Control& c : kit::allControls()) {
        if (!c.option.name) continue;
        if (c.option.flag) {
            if (args.flag(c.option.name)) kit::setValue(settings, c.field, c.option.flagValue);
            continue;
        }
        const std::optional<std::string> text = args.value(c.option.name);
        if (!text) continue;
        const bool switches = c.option.switches != SettingsField::None;
        if (switches && *text == kOff) {
            kit::setValue(settings, c.option.switches, 0.0);
            continue;
        }
        kit::setValue(settings, c.field, valueOfOption(c, *text));
        if (switches) kit::setValue(settings, c.option.switches, 1.0);
    }
    const kit::RichSettingsCheck rich = kit::validate(settings);
    if (!rich.ok()) {
        const kit::SettingsCheck check = rich.base.ok() ? kit::SettingsCheck{rich.field, rich.rule} : rich.base;
        // Quote the value as the user wrote it.
        const kit::Control* c = kit::findControl(check.field);
        const std::string text =
            c && c->option.name && !c->option.flag ? " " + args.value(c->option.name).value_or("") : "";
        throw UsageError(optionOf(check.field) + text + ": the " + kit::nameOf(check.field) + " " +
                         check.requirement());
    }
    return settings;
}

std::string optionOf(SettingsField field) {
    const kit::Control* c = kit::findControl(field);
    return c && c->option.name ? optionName(c->option.name) : "";
}

double outputGainDb(const kit::Settings& settings) {
    return kit::controlOf(SettingsField::OutputGainSteps).option.perUnit * settings.outputGainSteps;
}

namespace {

// What an option says of the settings, in the option's units.
double optionValue(const kit::Control& c, const kit::RichSettings& settings) {
    return kit::valueOf(settings, c.field) * c.option.perUnit;
}

// An option's value as the help and settingsAsOptions write it: the number,
// or "off" where the toggle it switches is off.
std::string optionText(const kit::Control& c, const kit::RichSettings& settings) {
    if (c.option.switches != SettingsField::None && kit::valueOf(settings, c.option.switches) == 0.0) {
        return std::string(kOff);
    }
    for (const kit::Choice& choice : c.choices) {
        if (choice.value == kit::valueOf(settings, c.field)) return choice.label;
    }
    return kit::formatNumber(optionValue(c, settings));
}

// The placeholder of an option's value in the help: its unit, or N for a
// whole number.
std::string placeholder(const kit::Control& c) {
    if (!c.choices.empty()) return "NAME";
    std::string text = optionUnit(c);
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (text.empty()) text = c.kind == kit::ValueKind::Real ? "X" : "N";
    return text;
}

// A value as the help names it: "on" or "off" for a toggle, the choice's
// label for an enumeration, else the number.
std::string valueLabel(const kit::Control& c, double value) {
    if (c.kind == kit::ValueKind::Toggle) return value != 0.0 ? "on" : "off";
    for (const kit::Choice& choice : c.choices) {
        if (choice.value == value) return choice.label;
    }
    return kit::formatNumber(value);
}

}  // namespace

std::string settingsAsOptions(const kit::RichSettings& settings) {
    std::string text;
    for (const kit::Control& c : kit::allControls()) {
        if (!c.option.name) continue;
        if (c.option.flag) {
            // A flag is written where it changes the default.
            if (kit::valueOf(settings, c.field) == c.option.flagValue && c.defaultValue != c.option.flagValue) {
                text += std::string(text.empty() ? "" : " ") + "--" + c.option.name;
            }
            continue;
        }
        if (!text.empty()) text += ' ';
        text += std::string("--") + c.option.name + " " + optionText(c, settings);
    }
    return text;
}

std::string settingsHelp() {
    const kit::RichSettings defaults;
    std::string text = "  --preset NAME          start from a preset (gatecomp presets lists them); the options\n"
                       "                         below then change single values\n";
    for (const kit::Control& c : kit::allControls()) {
        if (!c.option.name) continue;
        char head[64];
        std::string usage = c.option.name;
        if (!c.option.flag) usage += " " + placeholder(c) + (c.option.switches != SettingsField::None ? "|off" : "");
        std::snprintf(head, sizeof head, "  --%-20s ", usage.c_str());
        if (c.option.flag) {
            // "enabled: off [on]"
            text += head + kit::nameOf(c.field) + ": " + valueLabel(c, c.option.flagValue) + " [" +
                    valueLabel(c, c.defaultValue) + "]\n";
        } else if (!c.choices.empty()) {
            std::string choices;
            for (const kit::Choice& choice : c.choices) {
                choices += (choices.empty() ? "" : " or ") + std::string(choice.label);
            }
            text += head + kit::nameOf(c.field) + ", " + choices + " [" + optionText(c, defaults) + "]\n";
        } else {
            text += head + kit::nameOf(c.field) + ", " + optionRange(c) + " [" + optionText(c, defaults) + "]\n";
        }
        for (const kit::Choice& choice : c.choices) {
            if (c.option.flag) text += "                           " + kit::formatNumber(choice.value) + " = " + choice.label + "\n";
        }
        text += std::string("                           ") + c.description + "\n";
    }
    return text;
}

}  // namespace gatecomp::cli
