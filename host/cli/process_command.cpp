// gatecomp process IN OUT: one file through the gate and compressor.
#include <cstdio>

#include "cli_error.h"
#include "commands.h"
#include "deliverable_choice.h"
#include "process_job.h"
#include "settings_options.h"

namespace gatecomp::cli {

namespace {

void printHelp() {
    std::printf(
        "usage: gatecomp process IN OUT [options]\n\n"
        "Runs IN (WAV, FLAC or AIFF; one channel, or two processed as a linked pair) through the gate\n"
        "and compressor into OUT, whose extension (.wav, .flac, .aiff) gives its format. 16-bit files\n"
        "go through the library's 16-bit path and are written as 16-bit; float, 24- and 32-bit files\n"
        "go through the float path and are written as float (24-bit in FLAC). OUT appears only when\n"
        "the run has succeeded.\n\nsettings:\n%s\ndeliverable:\n%s\nrun:\n%s",
        settingsHelp().c_str(), deliverableHelp().c_str(), runHelp().c_str());
}

}  // namespace

std::vector<OptionDef> optionsOf(std::initializer_list<std::span<const OptionDef>> groups) {
    std::vector<OptionDef> all{kHelpOption};
    for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
    return all;
}

int processCommand(std::span<const std::string> argv) {
    const Arguments args(argv, optionsOf({settingsOptions(), deliverableOptions(), runOptions()}));
    if (args.flag("help")) {
        printHelp();
        return 0;
    }
    const auto& files = args.positionals();
    if (files.size() != 2) {
        throw UsageError(files.size() < 2 ? "process needs an input and an output file: gatecomp process IN OUT"
                                          : "process takes one input and one output file, not " +
                                                std::to_string(files.size()) + " files");
    }
    ProcessJob job;
    job.input = files[0];
    job.output = files[1];
    job.settings = settingsFromArguments(args);
    readRunOptions(args, job);
    runProcessJob(job, args);
    return 0;
}

}  // namespace gatecomp::cli
