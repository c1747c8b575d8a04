// The sub-commands of gatecomp. Each takes the arguments after its name,
// returns the exit code, and throws CliError for failures.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "arguments.h"

namespace gatecomp::cli {

int processCommand(std::span<const std::string> args);
int curveCommand(std::span<const std::string> args);
int buildsCommand(std::span<const std::string> args);
int demoCommand(std::span<const std::string> args);
int presetsCommand(std::span<const std::string> args);
int selftestCommand(std::span<const std::string> args);

// The options a command knows, from the groups it uses.
std::vector<OptionDef> optionsOf(std::initializer_list<std::span<const OptionDef>> groups);

inline constexpr OptionDef kHelpOption{"help", false};

}  // namespace gatecomp::cli
