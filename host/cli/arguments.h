// Scanning a sub-command's arguments: options "--name VALUE", "--name=VALUE"
// (or "-x VALUE" where the option has a one-letter form) and flags "--name",
// from a table of the options the command knows; everything else is a
// positional argument ("--" ends the options, and "-" alone is a positional:
// standard input or output). An option or flag given twice is an error
// unless the table says it takes a list.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gatecomp::cli {

struct OptionDef {
    std::string_view name;  // without the leading "--"
    bool takesValue;
    char shortName = '\0';  // "-x" for the same option, or none
    bool list = false;      // may be given more than once
};

class Arguments {
public:
    // Throws UsageError for an unknown option, a missing value, a value given
    // to a flag, or an option given twice that takes no list.
    Arguments(std::span<const std::string> args, std::span<const OptionDef> defs);

    // The value given, if any.
    std::optional<std::string> value(std::string_view name) const;
    // Every value of a list option, in the order given.
    std::vector<std::string> values(std::string_view name) const;
    bool flag(std::string_view name) const;
    const std::vector<std::string>& positionals() const { return positionals_; }

private:
    std::vector<std::pair<std::string, std::string>> values_;
    std::vector<std::string> flags_;
    std::vector<std::string> positionals_;
};

// "--name" for messages.
std::string optionName(std::string_view name);

}  // namespace gatecomp::cli
