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
// NAME (any case), on top of that preset's settings. The sample rate is
// left at its default (the input file decides it). A value is read as the
// plugins' editor reads a typed one (kit::readValue: "-20dB", "0.2 s",
// "2kHz", "4:1", "50%"; a plain number in the option's unit), but not limited
// to its range. Throws UsageError for a value that is not a number, has a
// unit the option does not take, or is out of range, and for an unknown
// preset (naming the nearest one, if any is near).
// A flag sets its control's flag value; an option that switches a toggle
// (--key-high-pass) turns it on, or off with the value "off".
kit::RichSettings settingsFromArguments(const Arguments& args);

// The option that sets a field ("--ratio"), or "" for the sample rate.
std::string optionOf(kit::SettingsField field);

// Output gain in dB as the options take it (a multiple of 6).
double outputGainDb(const kit::Settings& settings);

// The settings as the options that give them: "--threshold -18 --ratio 4 ...",
// each number as exactOptionNumber writes it (option_text.h), so that given
// back they process as the settings do, bit for bit.
std::string settingsAsOptions(const kit::RichSettings& settings);

// The option list with defaults, for --help.
std::string settingsHelp();

// Strict number parsing for option values: the whole text must be a finite
// number. Throw UsageError naming the option.
double parseNumber(const std::string& option, const std::string& text);
long parseWholeNumber(const std::string& option, const std::string& text);

}  // namespace gatecomp::cli
