// gatecomp demo [OUT]: the built-in take through the whole processing path,
// so the tool can be tried without an input file.
#include <cstdio>

#include "audio_file.h"
#include "cli_error.h"
#include "commands.h"
#include "deliverable_choice.h"
#include "guitar_take.h"
#include "interrupt.h"
#include "pending_file.h"
#include "process_job.h"
#include "settings_options.h"

namespace gatecomp::cli {

namespace {

constexpr const char* kDefaultOutput = "gatecomp-demo.wav";

void printHelp() {
    // The arguments follow the order of the placeholders. The temporary help strings live until
    // printf returns, which keeps their c_str() pointers valid.
    std::printf(
        "usage: gatecomp demo [NAME.wav] [options]\n\n"
        "Synthesizes %.0f s of an electric guitar with a hum-and-hiss noise floor between the notes,\n"
        "writes it to NAME-input.wav, processes it into NAME.wav (default %s) as gatecomp\n"
        "process does, and draws the plot NAME.png (or --plot FILE.png).\n\n"
        "settings:\n%s\ndeliverable:\n%s\nrun:\n%s",
        kTakeSeconds, kDefaultOutput, settingsHelp().c_str(), deliverableHelp().c_str(), runHelp().c_str());
}

// A dot counts only after the last slash: "out.d/take.wav" gives "out.d/take", while "out.d/take"
// comes back whole.
std::string withoutExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// The take as a float WAV file: the input of the run, whatever its output.
void writeTake(const std::string& path) {
    const std::vector<float> take = guitarTake();
    PendingFile file(path);
    const int format = outputFormatFor(SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_WAV, 0, 1, kTakeSampleRate);
    OutputAudio out(file.fd(), path, format, SamplePath::Float32, 1, kTakeSampleRate, false);
    // With one channel, the sample count and the frame count are the same number.
    out.write(take.data(), static_cast<sf_count_t>(take.size()));
    // The audio has to be complete before the commit. An exception in any step up to here skips
    // the commit.
    out.finish();
    file.commit();
}

}  // namespace

int demoCommand(std::span<const std::string> argv) {
    const Arguments args(argv, optionsOf({settingsOptions(), deliverableOptions(), runOptions()}));
    if (args.flag("help")) {
        printHelp();
        return 0;
    }
    const auto& files = args.positionals();
    if (files.size() > 1) throw UsageError("demo takes at most one output file");

    ProcessJob job;
    // "solo.wav" leads to "solo-input.wav" for the take and "solo.png" for the plot. These
    // defaults are set before readRunOptions, so that a --plot given by the user is not
    // overwritten.
    job.output = files.empty() ? kDefaultOutput : files[0];
    job.input = withoutExtension(job.output) + "-input.wav";
    job.plot = withoutExtension(job.output) + ".png";
    job.settings = settingsFromArguments(args);
    readRunOptions(args, job);
    checkJob(job);
    // Resolve the deliverable before anything is written.
    const ChosenBuild deliverable = chooseDeliverable(args);

    // Comes before the first file is written, so that the writing of the take is covered as well.
    catchInterrupts();
    // The job names its input by path, so the take must be committed to disk before the run
    // starts.
    writeTake(job.input);
    printOutcome(job, runProcessJob(job, deliverable));
    if (!job.quiet) {
        std::printf("\nlisten to %s (before) and %s (after); the plot is %s\n", job.input.c_str(),
                    job.output.c_str(), job.plot.c_str());
    }
    return 0;
}

}  // namespace gatecomp::cli
