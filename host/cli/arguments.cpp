/*
 * Turns a sub-command's argument strings into three lists: option values, flags and positionals.
 * The constructor does all the parsing in one left-to-right pass, looking each option up in the
 * caller's table and throwing UsageError at the first one it cannot accept. The accessors then
 * search the filled lists. Names and values are stored as copies, so the object needs neither the
 * arguments nor the table afterwards.
 */
#include "arguments.h"

#include <algorithm>

#include "cli_error.h"
#include "name_suggestions.h"

namespace gatecomp::cli {

namespace {

// The result points into the caller's table, so it lasts only as long as that table.
const OptionDef* findOption(std::span<const OptionDef> defs, std::string_view name) {
    for (const OptionDef& def : defs) {
        if (def.name == name) return &def;
    }
    return nullptr;
}

const OptionDef* findShortOption(std::span<const OptionDef> defs, char name) {
    for (const OptionDef& def : defs) {
        // Options without a one-letter form hold '\0' here and must not match.
        if (def.shortName != '\0' && def.shortName == name) return &def;
    }
    return nullptr;
}

// "unknown option --treshold; did you mean --threshold?", or, with no name
// near the one typed, a pointer to the help.
std::string unknownOption(std::span<const OptionDef> defs, std::string_view name) {
    std::vector<std::string_view> names;
    for (const OptionDef& def : defs) names.push_back(def.name);
    const std::optional<std::string_view> near = nearestName(name, names);
    return "unknown option " + optionName(name) +
           (near ? "; did you mean " + optionName(*near) + "?" : std::string(" (see --help)"));
}

// How the user wrote an option, for messages: "-j" or "--jobs".
std::string spelling(const OptionDef& def, bool asShort) {
    return asShort ? std::string{'-', def.shortName} : optionName(def.name);
}

}  // namespace

std::string optionName(std::string_view name) { return "--" + std::string(name); }

Arguments::Arguments(std::span<const std::string> args, std::span<const OptionDef> defs) {
    bool optionsEnded = false;
    std::vector<std::string> seen;
    // Compares long names, so "-j 4 --jobs 4" counts as the same option given twice.
    const auto once = [&](const OptionDef& def, bool asShort) {
        if (def.list) return;
        const std::string name(def.name);
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            throw UsageError(spelling(def, asShort) + " is given twice; give it once");
        }
        seen.push_back(name);
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The size test comes first: it makes "" and "-" positionals and keeps arg[1] below in
        // range.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positionals_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Handled before the table lookup, so it works in a command whose table has no such
        // option, and repeating it is no error.
        if (arg == "-h") {
            flags_.push_back("help");
            continue;
        }
        const OptionDef* def = nullptr;
        bool asShort = false;
        std::string name;
        std::optional<std::string> inlineValue;
        if (arg[1] != '-') {
            def = findShortOption(defs, arg[1]);
            if (!def) throw UsageError("unknown option " + arg + " (options are spelled --name)");
            asShort = true;
            name = def->name;
            if (arg.size() > 2) inlineValue = arg.substr(arg[2] == '=' ? 3 : 2);  // "-j4", "-j=4"
        } else {
            const std::size_t equals = arg.find('=');
            // Splits at the first '=', so a value may contain more: "--rate=a=b" has equals at 6,
            // giving name "rate" and value "a=b".
            name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            def = findOption(defs, name);
            if (!def) throw UsageError(unknownOption(defs, name));
            if (equals != std::string::npos) inlineValue = arg.substr(equals + 1);
        }
        once(*def, asShort);
        if (!def->takesValue) {
            if (inlineValue) throw UsageError(spelling(*def, asShort) + " takes no value");
            flags_.push_back(name);
            continue;
        }
        if (inlineValue) {
            values_.emplace_back(name, *inlineValue);
        } else if (i + 1 < args.size()) {
            // Takes the next argument as it stands, even one starting with '-', and advances i so
            // that it is not scanned again.
            values_.emplace_back(name, args[++i]);
        } else {
            throw UsageError(spelling(*def, asShort) + " needs a value");
        }
    }
}

std::optional<std::string> Arguments::value(std::string_view name) const {
    // Searches from the back: for a list option given several times, the last value is returned.
    const auto it = std::find_if(values_.rbegin(), values_.rend(), [&](const auto& v) { return v.first == name; });
    if (it == values_.rend()) return std::nullopt;
    return it->second;
}

std::vector<std::string> Arguments::values(std::string_view name) const {
    std::vector<std::string> all;
    for (const auto& [option, value] : values_) {
        if (option == name) all.push_back(value);
    }
    return all;
}

bool Arguments::flag(std::string_view name) const {
    return std::find(flags_.begin(), flags_.end(), name) != flags_.end();
}

}  // namespace gatecomp::cli
