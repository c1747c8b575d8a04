// Running the gatecomp program as a user would: arguments, working directory,
// exit code, standard output and standard error; optionally with standard
// error on a pseudo-terminal.
#pragma once

#include <string>
#include <vector>

namespace hosttest {

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ToolResult runTool(const std::vector<std::string>& args, const std::string& workDir);
// Standard error is a pseudo-terminal (so the tool sees a terminal there).
ToolResult runToolWithTerminal(const std::vector<std::string>& args, const std::string& workDir);

// Runs `script` with /bin/sh in `workDir`, the tool's path as "$1"; the
// shell waits for every command of its pipelines before it exits.
ToolResult runShell(const std::string& script, const std::string& workDir);

// Starts the tool with its output discarded, for tests that signal it.
int startTool(const std::vector<std::string>& args, const std::string& workDir);
// Waits for a started tool; its exit code, or 128 + the signal that ended it.
int waitForTool(int pid);

}  // namespace hosttest
