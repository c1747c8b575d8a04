#include "settings_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "cli_error.h"
#include "gatecomp/control_text.h"
#include "gatecomp/presets.h"
#include "name_suggestions.h"
#include "option_text.h"

namespace gatecomp::cli {

namespace {

using kit::SettingsField;

// The value that turns off the toggle an option switches.
constexpr std::string_view kOff = "off";

// One option per setting that has one in the control table, and --preset.
constexpr std::size_t countOptions() {
    // Runs at compile time to size kOptionDefs, so its test for a named option must match the one
    // in the loop that fills that array.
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
    // n now equals countOptions(), the one extra slot. --preset has no control of its own because
    // it replaces the whole base settings.
    defs[n] = OptionDef{"preset", true};
    return defs;
}();

bool lowerEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr double kDbPerDoubling = 6.020599913279624;  // 20 log10(2)

// The option's own unit wins over the control's, since an option may take dB where the control
// counts steps. Callers dereference the result, so a control without a unit needs an empty string
// here, not null.
const char* optionUnit(const kit::Control& c) { return c.option.unit ? c.option.unit : c.unit; }

// A value in the option's units: "-120 to 0 dB", "0 to 180 dB in steps of 6".
std::string optionRange(const kit::Control& c) {
    // The limits are stored in control units: with 6 dB per step, a maximum of 30 steps is shown
    // as 180.
    std::string text = kit::formatNumber(c.min * c.option.perUnit) + " to " +
                       kit::formatNumber(c.max * c.option.perUnit);
    if (*optionUnit(c)) text += std::string(" ") + optionUnit(c);
    if (c.option.perUnit != 1.0) text += " in steps of " + kit::formatNumber(c.option.perUnit);
    return text;
}

// An option that counts in steps of the control ("--output-gain 12" gives 2
// steps); for dB steps of doublings, 12.04 (2 exact doublings) is accepted too.
double stepsOf(const kit::Control& c, const std::string& name, const std::string& text, double value) {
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

// "a number in ms, s, us or µs", "a plain number or N:1": what an option
// takes, for the message on a unit that does not fit it.
std::string whatOptionTakes(const kit::Control& c) {
    const std::vector<std::string_view> units = kit::typedUnits(c);
    std::string text;
    if (units.empty()) {
        text = "a plain number";
    } else if (units.size() == 1 && units[0].starts_with(':')) {
        text = "a plain number or N" + std::string(units[0]);
    } else {
        text = "a number in ";
        for (std::size_t i = 0; i < units.size(); ++i) {
            text += (i == 0 ? "" : i + 1 == units.size() ? " or " : ", ") + std::string(units[i]);
        }
    }
    if (c.option.switches != SettingsField::None) text += ", or off";
    return text;
}

// The labels of an enumeration: "shared, peak".
std::string labelsOf(const kit::Control& c, const char* separator) {
    std::string labels;
    for (const kit::Choice& choice : c.choices) labels += (labels.empty() ? "" : separator) + std::string(choice.label);
    return labels;
}

// The value an option gives, in the control's units, read as the plugins'
// editor reads a typed value (a number, optionally with a unit: "-20dB",
// "0.2 s", "2kHz", "4:1", "50%"), but never limited to the range: a value
// out of range is refused when the settings are checked. A plain number is
// in the option's own unit (dB for the output gain, which counts steps); an
// enumeration takes a choice's label or its number.
double valueOfOption(const kit::Control& c, const std::string& text) {
    using Reading = kit::TypedValue::Reading;
    const std::string name = optionName(c.option.name);
    const std::string quoted = text.empty() ? "''" : text;
    const kit::TypedValue typed = kit::readValue(c, text);
    if (!c.choices.empty()) {
        if (typed.reading == Reading::Value) {
            for (const kit::Choice& choice : c.choices) {
                if (typed.value == choice.value) return choice.value;
            }
        }
        std::vector<std::string_view> labels;
        for (const kit::Choice& choice : c.choices) labels.push_back(choice.label);
        const std::optional<std::string_view> near = nearestName(text, labels);
        throw UsageError(name + " " + quoted + ": must be one of " + labelsOf(c, ", ") +
                         (near ? "; did you mean " + std::string(*near) + "?" : ""));
    }
    if (typed.reading == Reading::OtherUnit) {
        throw UsageError(name + " " + quoted + ": " + name + " takes " + whatOptionTakes(c) + ", not " + typed.unit);
    }
    if (typed.reading != Reading::Value) throw UsageError(name + " " + quoted + ": not a number");
    if (c.option.perUnit != 1.0) return stepsOf(c, name, quoted, typed.number);
    if (c.kind == kit::ValueKind::Real) return typed.value;
    if (typed.value != std::round(typed.value)) throw UsageError(name + " " + quoted + ": not a whole number");
    if (typed.value < std::numeric_limits<int>::min() || typed.value > std::numeric_limits<int>::max()) {
        throw UsageError(name + " " + quoted + ": too large");
    }
    return typed.value;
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
        std::vector<std::string_view> names;
        for (const kit::Preset& p : kit::allPresets()) names.push_back(p.name);
        const std::string quoted = name->empty() ? std::string("''") : *name;
        if (const std::optional<std::string_view> near = nearestName(*name, names)) {
            throw UsageError("--preset " + quoted + ": no such preset; did you mean " + std::string(*near) + "?");
        }
        throw UsageError("--preset " + quoted + ": no such preset (presets: " + kit::presetNames() + ")");
    }
    return preset->settings;
}

}  // namespace

std::span<const OptionDef> settingsOptions() { return kOptionDefs; }

double parseNumber(const std::string& option, const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and skips neither leading spaces nor a plus sign, so " 3" and
    // "+3" fail. Comparing ptr with end refuses trailing text such as "3dB", and isfinite is
    // needed because "inf" and "nan" do parse.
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
    // Overflow is tested before the general error so that a number with too many digits is not
    // reported as no number. Text such as "4.0" stops at the point and fails the next test.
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
        if (switches && lowerEquals(*text, kOff)) {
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
    // A field without a control, or whose control has no option, gives an empty string, and
    // callers can put the result straight into a message.
    const kit::Control* c = kit::findControl(field);
    return c && c->option.name ? optionName(c->option.name) : "";
}

double outputGainDb(const kit::Settings& settings) {
    // Two steps at 6 dB each give 12, the nominal figure, not the exact 12.04 dB of two doublings.
    return kit::controlOf(SettingsField::OutputGainSteps).option.perUnit * settings.outputGainSteps;
}

namespace {

// What an option says of the settings, in the option's units.
double optionValue(const kit::Control& c, const kit::RichSettings& settings) {
    return kit::valueOf(settings, c.field) * c.option.perUnit;
}

// Whether an option takes the word "off" for its control's minimum (the
// gate hold, which then holds nothing).
bool offAtMinimum(const kit::Control& c) {
    const kit::TypedValue off = kit::readValue(c, kOff);
    return c.choices.empty() && off.reading == kit::TypedValue::Reading::Value && off.value == c.min;
}

// An option's value as the help and settingsAsOptions write it: the number
// (exactOptionNumber: given back, it gives the same processing), or "off"
// where the toggle it switches is off or the control is at a minimum that
// reads "off", or the label of an enumeration's choice.
std::string optionText(const kit::Control& c, const kit::RichSettings& settings) {
    if (c.option.switches != SettingsField::None && kit::valueOf(settings, c.option.switches) == 0.0) {
        return std::string(kOff);
    }
    for (const kit::Choice& choice : c.choices) {
        if (choice.value == kit::valueOf(settings, c.field)) return choice.label;
    }
    if (offAtMinimum(c) && kit::valueOf(settings, c.field) == c.min) return std::string(kOff);
    return exactOptionNumber(c, settings, optionValue(c, settings));
}

// The placeholder of an option's value in the help: its unit, or N for a
// whole number; "|off" where it also takes "off".
std::string placeholder(const kit::Control& c) {
    if (!c.choices.empty()) return "NAME";
    std::string text = optionUnit(c);
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (text.empty()) text = c.kind == kit::ValueKind::Real ? "X" : "N";
    if (c.option.switches != SettingsField::None || offAtMinimum(c)) text += "|off";
    return text;
}

// What a flag does, as its line in the help says it; every flag option of
// the control table has one (checked where this is compiled).
struct FlagHelp {
    SettingsField field;
    const char* does;
};
constexpr FlagHelp kFlagHelp[] = {
    {SettingsField::KeyListen, "output the filtered key instead of the processed signal: what the detector hears"},
    {SettingsField::Enabled, "pass the input through unprocessed"},
    {SettingsField::Int16Overs,
     "let 16-bit samples past full scale wrap around, as the library's 16-bit path stores them, instead of "
     "clipping and counting them"},
};

constexpr const char* flagHelp(SettingsField field) {
    for (const FlagHelp& f : kFlagHelp) {
        if (f.field == field) return f.does;
    }
    return nullptr;
}

constexpr bool everyFlagIsDescribed() {
    for (const kit::Control& c : kit::allControls()) {
        if (c.option.name && c.option.flag && !flagHelp(c.field)) return false;
    }
    return true;
}
static_assert(everyFlagIsDescribed(), "every flag option says in kFlagHelp what it does");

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
        // Options with a value are written even at their default.
        text += std::string("--") + c.option.name + " " + optionText(c, settings);
    }
    return text;
}

std::string settingsHelp() {
    const kit::RichSettings defaults;
    std::string text = "  --preset NAME          start from a preset (gatecomp presets lists them); the options\n"
                       "                         below then change single values\n"
                       "  A value may carry its unit (-20dB, \"-20 dB\", 5ms, 0.2s, 2kHz, 4:1, 50%); a plain number\n"
                       "  is in the unit the option shows.\n";
    const std::string indent(27, ' ');
    for (const kit::Control& c : kit::allControls()) {
        if (!c.option.name) continue;
        char head[64];
        std::string usage = c.option.name;
        if (!c.option.flag) usage += " " + placeholder(c);
        std::snprintf(head, sizeof head, "  --%-20s ", usage.c_str());
        if (c.option.flag) {
            text += head + std::string(flagHelp(c.field)) + "\n";
            continue;
        }
        if (!c.choices.empty()) {
            text += head + kit::nameOf(c.field) + ", " + labelsOf(c, " or ") + " [" + optionText(c, defaults) + "]\n";
        } else {
            text += head + kit::nameOf(c.field) + ", " + optionRange(c) + " [" + optionText(c, defaults) + "]\n";
        }
        text += indent + c.description + "\n";
    }
    return text;
}

}  // namespace gatecomp::cli
