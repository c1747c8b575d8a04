// One run of a file through a deliverable: the checks on the file names, the
// input, the settings at the input's sample rate, the output format, the
// pending output and plot files, the run itself, and the summary. Shared by
// process (one file or a batch) and demo.
#pragma once

#include <optional>
#include <string>

#include "arguments.h"
#include "file_run.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/rich_chain.h"
#include "plot.h"

namespace gatecomp::cli {

// What the output is written as: --format (or the output's extension) and
// --bits, 0 where not given; --no-dither.
struct OutputChoice {
    int container = 0;
    int subtype = 0;
    bool dither = true;
};

// What the detector hears after the end of a --key file shorter than the
// input: silence (the gate closes), or the job is refused.
enum class KeyPad { Silence, Refuse };

struct ProcessJob {
    std::string input;   // "-": standard input
    std::string output;  // "-": standard output
    std::string plot;    // empty for none
    PlotRange plotRange;
    kit::RichSettings settings;
    std::string key;  // --key FILE: what the detector hears; empty for none
    KeyPad keyPad = KeyPad::Silence;
    bool acceptCut = false;  // --accept-cut: process audio shorter than its header announces
    RunOptions run;
    OutputChoice format;
    bool quiet = false;
    bool verbose = false;  // the library's raw meters in the summary
};

// The result of a job whose failure is reported rather than thrown.
struct JobOutcome {
    bool ok = true;
    int exitCode = 0;
    std::string message;  // the failure, naming the file
    std::string summary;  // the lines printed after a success
    std::string warnings;
};

// The checks that need no file: output format known, names distinct.
// Throws UsageError.
void checkJob(const ProcessJob& job);

// Runs the job; throws CliError on any failure, in which case neither the
// output nor the plot exists afterwards (and files that existed under those
// names are untouched). Returns the summary and warnings rather than
// printing them.
JobOutcome runProcessJob(const ProcessJob& job, const ChosenBuild& deliverable);

// Prints the outcome: the summary to standard output (to standard error when
// the audio goes to standard output), the warnings to standard error.
void printOutcome(const ProcessJob& job, const JobOutcome& outcome);

// The options of a run: key, block size, plot, format, quiet, progress.
std::span<const OptionDef> runOptions();
std::string runHelp();
// Reads the run options into `job`; throws UsageError for bad values.
void readRunOptions(const Arguments& args, ProcessJob& job);

}  // namespace gatecomp::cli
