#include "arguments.h"

#include <algorithm>

#include "cli_error.h"

namespace gatecomp::cli {

namespace {

const OptionDef* findOption(std::span<const OptionDef> defs, std::string_view name) {
    for (const OptionDef& def : defs) {
        if (def.name == name) return &def;
    }
    return nullptr;
}

}  // namespace

std::string optionName(std::string_view name) { return "--" + std::string(name); }

Arguments::Arguments(std::span<const std::string> args, std::span<const OptionDef> defs) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positionals_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h") {
            flags_.push_back("help");
            continue;
        }
        if (arg[1] != '-') throw UsageError("unknown option " + arg + " (options are spelled --name)");

        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionDef* def = findOption(defs, name);
        if (!def) throw UsageError("unknown option " + optionName(name) + " (see --help)");
        if (!def->takesValue) {
            if (equals != std::string::npos) throw UsageError(optionName(name) + " takes no value");
            flags_.push_back(name);
            continue;
        }
        if (equals != std::string::npos) {
            values_.emplace_back(name, arg.substr(equals + 1));
        } else if (i + 1 < args.size()) {
            values_.emplace_back(name, args[++i]);
        } else {
            throw UsageError(optionName(name) + " needs a value");
        }
    }
}

std::optional<std::string> Arguments::value(std::string_view name) const {
    const auto it = std::find_if(values_.rbegin(), values_.rend(), [&](const auto& v) { return v.first == name; });
    if (it == values_.rend()) return std::nullopt;
    return it->second;
}

bool Arguments::flag(std::string_view name) const {
    return std::find(flags_.begin(), flags_.end(), name) != flags_.end();
}

}  // namespace gatecomp::cli
