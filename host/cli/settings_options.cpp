#include "settings_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cli_error.h"
#include "gatecomp/presets.h"

namespace gatecomp::cli {

namespace {

using kit::SettingsField;

// One option per setting. The output gain is special: the option takes dB in
// steps of 6, the setting counts the steps.
struct SettingOption {
    const char* name;
    SettingsField field;
    double kit::Settings::*member;  // null for the integer settings
    const char* value;              // placeholder in the help
    const char* help;
};

constexpr SettingOption kSettingOptions[] = {
    {"threshold", SettingsField::CompThreshold, &kit::Settings::compThresholdDb, "DB", "compressor threshold, dBFS"},
    {"ratio", SettingsField::CompRatio, &kit::Settings::compRatio, "R", "compressor ratio, 1 to 100"},
    {"knee", SettingsField::CompKnee, &kit::Settings::compKneeDb, "DB", "soft knee width, dB (0 = hard knee)"},
    {"attack", SettingsField::CompAttack, &kit::Settings::compAttackMs, "MS", "compressor attack, ms"},
    {"release", SettingsField::CompRelease, &kit::Settings::compReleaseMs, "MS", "compressor release, ms"},
    {"detector-attack", SettingsField::DetectorAttack, &kit::Settings::detectorAttackMs, "MS",
     "level detector attack, ms"},
    {"detector-release", SettingsField::DetectorRelease, &kit::Settings::detectorReleaseMs, "MS",
     "level detector release, ms"},
    {"gate-threshold", SettingsField::GateThreshold, &kit::Settings::gateThresholdDb, "DB", "gate threshold, dBFS"},
    {"gate-floor", SettingsField::GateFloor, &kit::Settings::gateFloorDb, "DB", "gain of the closed gate, dB"},
    {"gate-open", SettingsField::GateOpen, &kit::Settings::gateOpenMs, "MS", "gate open time, ms"},
    {"gate-close", SettingsField::GateClose, &kit::Settings::gateCloseMs, "MS", "gate close time, ms"},
    {"output-gain", SettingsField::OutputGainSteps, nullptr, "DB", "output gain, dB in steps of 6 (0 to 180)"},
    {"curve-size", SettingsField::CurveSize, nullptr, "N", "steps of the gain curve, 1 to 65536"},
};

constexpr OptionDef kOptionDefs[] = {
    {"threshold", true},  {"ratio", true},     {"knee", true},      {"attack", true},
    {"release", true},    {"detector-attack", true}, {"detector-release", true},
    {"gate-threshold", true}, {"gate-floor", true}, {"gate-open", true}, {"gate-close", true},
    {"output-gain", true}, {"curve-size", true}, {"preset", true},
};

constexpr double kDbPerStep = 6.020599913279624;  // 20 log10(2)

// "--output-gain 12" gives 2 steps; 12.04 (2 exact doublings) is accepted too.
int outputStepsOf(const std::string& text) {
    const double db = parseNumber("--output-gain", text);
    const double steps = std::round(db / 6.0);
    const bool onStep = std::fabs(db - 6.0 * steps) < 0.01 || std::fabs(db - kDbPerStep * steps) < 0.01;
    const kit::FieldRange range = kit::rangeOf(SettingsField::OutputGainSteps);
    if (!onStep || steps < range.min || steps > range.max) {
        throw UsageError("--output-gain " + text + ": must be a multiple of 6 dB from 0 to 180 (0, 6, 12, ...)");
    }
    return static_cast<int>(steps);
}

// The settings to start from: the preset's, or the defaults.
kit::Settings presetFromArguments(const Arguments& args) {
    const std::optional<std::string> name = args.value("preset");
    if (!name) return kit::Settings{};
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

kit::Settings settingsFromArguments(const Arguments& args) {
    kit::Settings settings = presetFromArguments(args);
    for (const SettingOption& option : kSettingOptions) {
        const std::optional<std::string> text = args.value(option.name);
        if (!text) continue;
        const std::string name = optionName(option.name);
        if (option.member) {
            settings.*option.member = parseNumber(name, *text);
        } else if (option.field == SettingsField::OutputGainSteps) {
            settings.outputGainSteps = outputStepsOf(*text);
        } else {
            const long size = parseWholeNumber(name, *text);
            if (size < std::numeric_limits<int>::min() || size > std::numeric_limits<int>::max()) {
                throw UsageError(name + " " + *text + ": too large");
            }
            settings.curveSize = static_cast<int>(size);
        }
    }
    const kit::SettingsCheck check = kit::validate(settings);
    if (!check.ok()) {
        // Quote the value as the user wrote it.
        std::string text;
        for (const SettingOption& option : kSettingOptions) {
            if (option.field == check.field) text = args.value(option.name).value_or("");
        }
        throw UsageError(optionOf(check.field) + " " + text + ": the " + kit::nameOf(check.field) + " " +
                         check.rule);
    }
    return settings;
}

std::string optionOf(SettingsField field) {
    for (const SettingOption& option : kSettingOptions) {
        if (option.field == field) return optionName(option.name);
    }
    return "";
}

double outputGainDb(const kit::Settings& settings) { return 6.0 * settings.outputGainSteps; }

namespace {

// What an option says of the settings, in the option's units.
double optionValue(const SettingOption& option, const kit::Settings& settings) {
    if (option.member) return settings.*option.member;
    if (option.field == SettingsField::OutputGainSteps) return outputGainDb(settings);
    return settings.curveSize;
}

}  // namespace

std::string settingsAsOptions(const kit::Settings& settings) {
    std::string text;
    for (const SettingOption& option : kSettingOptions) {
        char item[64];
        std::snprintf(item, sizeof item, "%s--%s %g", text.empty() ? "" : " ", option.name,
                      optionValue(option, settings));
        text += item;
    }
    return text;
}

std::string settingsHelp() {
    const kit::Settings defaults;
    std::string text = "  --preset NAME          start from a preset (gatecomp presets lists them); the options\n"
                       "                         below then change single values\n";
    for (const SettingOption& option : kSettingOptions) {
        char line[160];
        std::snprintf(line, sizeof line, "  --%-20s %-42s [%g]\n",
                      (std::string(option.name) + " " + option.value).c_str(), option.help,
                      optionValue(option, defaults));
        text += line;
    }
    return text;
}

}  // namespace gatecomp::cli
