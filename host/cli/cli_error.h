// The two ways a command fails: a usage error (bad arguments, exit code 2)
// and a run error (files, loading, writing; exit code 1). Both carry the
// message printed after "gatecomp: ".
#pragma once

#include <stdexcept>
#include <string>

namespace gatecomp::cli {

class CliError : public std::runtime_error {
public:
    CliError(const std::string& message, int exitCode) : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const noexcept { return exitCode_; }

private:
    int exitCode_;
};

inline constexpr int kExitRunError = 1;
inline constexpr int kExitUsageError = 2;
inline constexpr int kExitInterrupted = 130;

class UsageError : public CliError {
public:
    explicit UsageError(const std::string& message) : CliError(message, kExitUsageError) {}
};

class RunError : public CliError {
public:
    explicit RunError(const std::string& message) : CliError(message, kExitRunError) {}
};

}  // namespace gatecomp::cli
