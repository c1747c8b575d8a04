// One run of a file through a deliverable: the checks on the file names, the
// input, the settings at the input's sample rate, the pending output and plot
// files, the run itself, and the summary. Shared by process and demo.
#pragma once

#include <string>

#include "arguments.h"
#include "file_run.h"
#include "gatecomp/host_kit.h"

namespace gatecomp::cli {

struct ProcessJob {
    std::string input;
    std::string output;
    std::string plot;  // empty for none
    kit::Settings settings;
    RunOptions run;
    bool quiet = false;
};

// `args` carries the deliverable options. Throws CliError on any failure, in
// which case neither the output nor the plot exists afterwards (and files
// that existed under those names are untouched).
void runProcessJob(const ProcessJob& job, const Arguments& args);

// The options of a run: block size, plot, quiet, progress.
std::span<const OptionDef> runOptions();
std::string runHelp();
// Reads --block, --quiet, --no-progress into `job`.
void readRunOptions(const Arguments& args, ProcessJob& job);

}  // namespace gatecomp::cli
