// gatecomp process IN OUT: one file through the gate and compressor; and
// gatecomp process IN... -o DIR: many files (or directories of them) at once.
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "batch_run.h"
#include "cli_error.h"
#include "commands.h"
#include "deliverable_choice.h"
#include "interrupt.h"
#include "process_job.h"
#include "settings_options.h"

namespace gatecomp::cli {

namespace {

constexpr OptionDef kBatchOptions[] = {{"output-dir", true, 'o'}, {"jobs", true, 'j'}};
// The upper bound is also written out as 1024 in the error text of jobsOf; change both together.
constexpr long kMaxJobs = 1024;

// The three %s take the help of the same option groups that processCommand accepts, in the order
// settings, deliverable, run. The batch options have no help function and are written out here.
void printHelp() {
    std::printf(
        "usage: gatecomp process IN OUT [options]\n"
        "       gatecomp process IN... -o DIR [-j N] [options]\n\n"
        "Runs IN (WAV, FLAC, AIFF, MP3, Ogg Vorbis, Opus, CAF, W64, RF64, AU and every other format\n"
        "libsndfile reads; one channel, or two processed as a linked pair) through the gate and\n"
        "compressor into OUT. OUT keeps the input's sample depth (16-bit stays 16-bit, 24-bit stays\n"
        "24-bit, float stays float) unless --bits says otherwise; its extension (or --format) gives\n"
        "its format. MP3, Vorbis and Opus inputs give 24-bit FLAC where no format is asked for (in a\n"
        "batch, a.mp3 becomes a.flac); an MP3, Ogg or Opus output that is asked for keeps the input's\n"
        "quality (MP3 at the lowest constant rate at or above the input's, Opus aiming at its rate,\n"
        "Vorbis at the lowest quality whose nominal rate reaches it), and the summary names the\n"
        "encoding and the rate written. Files of up to 16 bits go through the library's 16-bit path,\n"
        "all others through its float path. Float WAV files carry the plain float header. A file\n"
        "that ends before the length its header announces is refused (--accept-cut processes what it\n"
        "holds). OUT appears only when the run has succeeded; when OUT is a symbolic link, the file\n"
        "it points to is replaced (a link to a device or pipe is refused).\n\n"
        "IN or OUT may be - for standard input or output, in every format: standard input is read to\n"
        "the end before processing, and standard output is written once the file is complete. On\n"
        "standard output the format is the input's unless --format says otherwise, and the summary\n"
        "goes to standard error.\n\n"
        "With -o DIR, every IN (a file, or a directory searched for audio files) is processed into DIR,\n"
        "keeping its path below the directory it was found in, on N threads at once; a file that fails\n"
        "is reported and the others are written.\n\n"
        "batch:\n"
        "  -o, --output-dir DIR    write every output into DIR (created if needed)\n"
        "  -j, --jobs N            files processed at once [the number of processors]\n"
        "\nsettings:\n%s\ndeliverable:\n%s\nrun:\n%s",
        settingsHelp().c_str(), deliverableHelp().c_str(), runHelp().c_str());
    std::printf(
        "\nexit status: 0 when every output was written, 1 when a file could not be read, processed or\n"
        "written (in a batch: when any failed), 2 for a usage error, 130 when interrupted.\n");
}

int jobsOf(const Arguments& args) {
    // The standard lets this return 0 when the number of processors is unknown, hence the fallback
    // to one job below.
    const unsigned cores = std::thread::hardware_concurrency();
    const auto text = args.value("jobs");
    if (!text) return cores > 0 ? static_cast<int>(cores) : 1;
    const long jobs = parseWholeNumber("--jobs", *text);
    // The range is checked while the number is still a long, so the cast to int below can't lose
    // anything. The limit holds for a number that was typed, not for the processor count.
    if (jobs < 1 || jobs > kMaxJobs) throw UsageError("--jobs " + *text + ": must be from 1 to 1024");
    return static_cast<int>(jobs);
}

}  // namespace

// Joins the groups into one owned list with the help option first. The entries are copied, so the
// list does not depend on the spans once it is built.
std::vector<OptionDef> optionsOf(std::initializer_list<std::span<const OptionDef>> groups) {
    std::vector<OptionDef> all{kHelpOption};
    for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
    return all;
}

int processCommand(std::span<const std::string> argv) {
    const Arguments args(argv, optionsOf({settingsOptions(), deliverableOptions(), runOptions(), kBatchOptions}));
    // Answered before any setting is read or file counted, so help needs no IN or OUT.
    if (args.flag("help")) {
        printHelp();
        return 0;
    }
    const auto& files = args.positionals();
    ProcessJob job;
    // Must come before readRunOptions, which derives the exact 16-bit mode from job.settings.
    job.settings = settingsFromArguments(args);
    readRunOptions(args, job);
    // Read in both forms, so a bad --jobs is refused for a single file too, where the number is
    // otherwise not used.
    const int jobs = jobsOf(args);

    // The presence of -o picks the batch form, whatever the number of names: "process a.wav -o
    // out" is a batch of one.
    if (const auto outputDir = args.value("output-dir")) {
        if (files.empty()) throw UsageError("process -o DIR needs at least one input file or directory");
        if (!job.plot.empty()) throw UsageError("--plot draws one file: use it in the IN OUT form, not with -o DIR");
        if (!job.key.empty()) {
            throw UsageError("--key keys one take: use it in the IN OUT form, not with -o DIR (the takes of a batch "
                             "differ in length)");
        }
        // Collects what went wrong while gathering the inputs. With nothing to process it is
        // printed here; otherwise it goes on to runBatch along with the files that were found.
        std::vector<std::string> problems;
        const std::vector<BatchFile> batch = collectBatch(files, *outputDir, job.format.container, problems);
        if (batch.empty()) {
            for (const std::string& problem : problems) std::fprintf(stderr, "gatecomp: %s\n", problem.c_str());
            throw RunError("no audio files to process");
        }
        std::error_code ec;
        std::filesystem::create_directories(*outputDir, ec);
        // The return value of create_directories is no test, as it is false for a directory that
        // already exists. The error code and a look at the path decide instead.
        if (ec || !std::filesystem::is_directory(*outputDir)) {
            throw RunError("cannot create the output directory " + *outputDir + ": " +
                           (ec ? ec.message() : std::string("a file of that name is in the way")));
        }
        // Chosen only after the names and the directory have passed, so a usage mistake is
        // reported first.
        const ChosenBuild deliverable = chooseDeliverable(args);
        catchInterrupts();
        return runBatch(batch, problems, job, deliverable, jobs);
    }

    // Without -o exactly two names are accepted. Three names are not taken as several inputs and
    // an output, since the last one would then be overwritten as OUT.
    if (files.size() != 2) {
        throw UsageError(files.size() < 2
                             ? "process needs an input and an output file: gatecomp process IN OUT (or several "
                               "inputs with -o DIR)"
                             : "process takes one input and one output file, not " + std::to_string(files.size()) +
                                   " files; to process several, give an output directory: gatecomp process IN... "
                                   "-o DIR");
    }
    job.input = files[0];
    job.output = files[1];
    // Refuses unusable names before a deliverable is chosen. runProcessJob makes the same check
    // again for itself.
    checkJob(job);
    const ChosenBuild deliverable = chooseDeliverable(args);
    catchInterrupts();
    // The job runs to its end before anything is printed; if it throws, neither summary nor
    // warnings appear from here.
    printOutcome(job, runProcessJob(job, deliverable));
    return 0;
}

}  // namespace gatecomp::cli
