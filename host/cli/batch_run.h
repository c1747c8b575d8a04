// gatecomp process IN... -o DIR: many files at once. The inputs are files
// or directories (walked for the extensions of the formats the tool reads,
// hidden files and the output directory left out); each output keeps its
// path relative to the directory it was found in (a file given by name goes
// to the top of DIR), with the extension of --format where that is given.
// The files run on -j threads, each through the same loaded deliverable; a
// file that fails is reported with its name and the others go on.
#pragma once

#include <string>
#include <vector>

#include "gatecomp/host_kit.h"
#include "process_job.h"

namespace gatecomp::cli {

struct BatchFile {
    std::string input;
    std::string output;
};

// The files to process, with their output names. Inputs that yield no file
// (a directory without audio, a missing path) are added to `problems` as
// messages. Throws UsageError when two inputs would write the same output.
std::vector<BatchFile> collectBatch(const std::vector<std::string>& inputs, const std::string& outputDir,
                                    int container, std::vector<std::string>& problems);

// Runs every file; returns the exit code (0 all written, 1 some failed, 130
// interrupted). `common` gives the settings and run options.
int runBatch(const std::vector<BatchFile>& files, std::vector<std::string> problems, const ProcessJob& common,
             const ChosenBuild& deliverable, int jobs);

}  // namespace gatecomp::cli
