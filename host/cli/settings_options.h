// The options that set the gate and compressor, shared by process, curve and
// demo: parsing their values, mapping them onto the host kit's settings, and
// reporting a setting out of range under the option that set it.
#pragma once

#include <span>
#include <string>

#include "arguments.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/rich_chain.h"

namespace gatecomp::cli {

std::span<const OptionDef> settingsOptions();

// The settings the options give, on top of the defaults or, with --preset
// NAME, on top of that preset's settings. The sample rate is
// left at its default (the input file decides it). Throws UsageError for a
// value that is not a number or out of range, and for an unknown preset.
// A flag sets its control's flag value; an option that switches a toggle
// (--key-high-pass) turns it on, or off with the value "off".
kit::RichSettings settingsFromArguments(const Arguments& args);

// The option that sets a field ("--ratio"), or "" for the sample rate.
std::string optionOf(kit::SettingsField field);

// Output gain in dB as the options take it (a multiple of 6).
double outputGainDb(const kit::Settings& settings);

// The settings as the options that give them: "--threshold -18 --ratio 4 ...".
std::string settingsAsOptions(const kit::RichSettings& settings);

// The option list with defaults, for --help.
std::string settingsHelp();

// Strict number parsing for option values: the whole text must be a finite
// number. Throw UsageError naming the option.
double parseNumber(const std::string& option, const std::string& text);
long parseWholeNumber(const std::string& option, const std::string& text);

}  // namespace gatecomp::cli
