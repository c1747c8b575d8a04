// Scanning a sub-command's arguments: options "--name VALUE", "--name=VALUE"
// and flags "--name", from a table of the options the command knows;
// everything else is a positional argument ("--" ends the options).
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
};

class Arguments {
public:
    // Throws UsageError for an unknown option, a missing value, or a value
    // given to a flag.
    Arguments(std::span<const std::string> args, std::span<const OptionDef> defs);

    // The value given last, if any.
    std::optional<std::string> value(std::string_view name) const;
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
