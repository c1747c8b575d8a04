/*
 * Takes one file from its command-line options to a finished output, with an optional key file and
 * plot. readRunOptions fills the job from the arguments, checkJob refuses what the names alone
 * show to be impossible, runProcessJob opens, validates, runs and writes, and printOutcome prints
 * the text it returns. job.settings must be filled before readRunOptions, which reads from it.
 * Output and plot are written through PendingFile objects that are committed only after
 * processing, plotting and a last interrupt check, so an error before that throws past both
 * commits.
 */
#include "process_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

#include "audio_file.h"
#include "cli_error.h"
#include "interrupt.h"
#include "pending_file.h"
#include "plot.h"
#include "settings_options.h"
#include "standard_streams.h"

namespace gatecomp::cli {

namespace {

// An entry marked true takes a value and is read with args.value; one marked false is read with
// args.flag. A new option needs its entry here, its reading in readRunOptions and its text in
// runHelp.
constexpr OptionDef kOptionDefs[] = {{"key", true},        {"plot", true},    {"plot-range", true},
                                     {"block", true},      {"format", true},  {"bits", true},
                                     {"no-dither", false}, {"quiet", false},  {"verbose", false},
                                     {"no-progress", false}, {"accept-cut", false}, {"key-pad", true}};
constexpr int kPlotBins = 880;  // one per pixel column of the time panels
// Also written out as 65536 in the error text of readRunOptions and in runHelp.
constexpr long kMaxBlock = 65536;

std::string dbText(double linear, const char* unit) {
    char text[48];
    // Zero has no logarithm, so digital silence is written as "-inf".
    if (linear <= 0.0) {
        std::snprintf(text, sizeof text, "-inf %s", unit);
    } else {
        const double db = kit::linearToDb(linear);
        // Values that would round to zero are set to 0.0 first; otherwise -0.03 dB would print as
        // "-0.0". A linear 0.5 gives "-6.0".
        std::snprintf(text, sizeof text, "%.1f %s", std::fabs(db) < 0.05 ? 0.0 : db, unit);
    }
    return text;
}

// "takes/a.wav" gives "a.wav"; a name without a slash comes back whole.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The values go through C varargs, so strings must be passed as c_str() and each number must have
// the type its conversion expects; hence the casts to long long at the callers. The result holds
// at most 1023 characters, and snprintf cuts the rest.
std::string printed(const char* format, auto... values) {
    char line[1024];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// A key file the input can be keyed from: the same rate, no longer, one
// channel or (for a pair) one or two.
void checkKey(const InputAudio& key, const InputAudio& in) {
    // Comes first because the frame counts compared next only stand for the same time at equal
    // rates.
    if (key.sampleRate() != in.sampleRate()) {
        throw RunError(printed("--key %s: its sample rate is %d Hz, the input's %d Hz; give a key of the input's rate",
                               key.name().c_str(), key.sampleRate(), in.sampleRate()));
    }
    // A shorter key passes here; runProcessJob then warns or refuses according to --key-pad. An
    // input of zero frames skips this test.
    if (key.frames() > in.frames() && in.frames() > 0) {
        throw RunError(printed("--key %s: it is longer than the input (%lld frames against %lld); trim it to the "
                               "input's length or shorter (the rest is silence)",
                               key.name().c_str(), static_cast<long long>(key.frames()),
                               static_cast<long long>(in.frames())));
    }
    if (key.channels() > in.channels()) {
        throw RunError("--key " + key.name() + ": it has 2 channels and the input one; give a one-channel key");
    }
}

// The richer chain runs the arithmetic of the build the kit picks for this
// processor; another deliverable (--build, --library) has only the
// library's steps.
void checkRichBuild(const ChosenBuild& deliverable) {
    const kit::BuildInfo* rich = kit::richBuild(kit::detectCpu());
    if (!rich) throw RunError("the richer chain's settings need a processor with SSE2");
    // The build is null when the deliverable matches no build the kit knows by name; that is
    // refused like a different one, since its arithmetic can't be compared. Line and target must
    // both agree.
    const kit::BuildInfo* build = deliverable.build();
    if (!build || build->line != rich->line || build->target != rich->target) {
        throw UsageError("--key and the settings beyond the library's (gate hysteresis, hold and detector, key "
                         "filters, key listen, make-up, mix, bypass, lookahead) run on the build the kit picks for "
                         "this processor, " +
                         kit::buildName(*rich) + "; leave out --build and --library");
    }
}

// The container the output name or --format asks for; 0: the input's.
int containerOf(const ProcessJob& job) {
    // An explicit --format wins over the extension, so OUT may then have any name. Standard output
    // has no extension to go by and falls back to the input's format.
    if (job.format.container != 0) return job.format.container;
    if (job.output == kStandardStream) return 0;
    if (const auto format = formatOfExtension(job.output)) return *format;
    // Reached only when the name gives no format. A directory gets its own message, as the likely
    // wish was -o; a path that does not exist makes stat fail and ends in the general error below.
    struct stat st {};
    if (stat(job.output.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        throw UsageError(job.output + " is a directory: to write the output into it, give -o " + job.output +
                         " (gatecomp process IN... -o " + job.output + "), or give OUT a file name with an "
                         "extension (" + formatNames() + ")");
    }
    throw UsageError("cannot tell the format to write " + job.output + " in: give it an extension (" +
                     formatNames() + ") or give --format");
}

std::string summaryOf(const ProcessJob& job, const InputAudio& in, const OutputAudio& out,
                      const ChosenBuild& deliverable, const RunReport& r) {
    // Counts the frames that were processed, not the length a header announces.
    const double seconds = static_cast<double>(r.frames) / in.sampleRate();
    const std::string output = job.output == kStandardStream ? "standard output" : job.output;
    std::string s = in.name() + " -> " + output + "\n";
    s += printed("  audio          %.2f s at %d Hz, %s, %s\n", seconds, in.sampleRate(),
                 in.channels() == 1 ? "mono" : "2 channels linked", in.description().c_str());
    std::string written = out.description();
    if (out.reducesBits()) written += out.dithers() ? " (TPDF dither)" : " (rounded, no dither)";
    // A rate setting marks an encoded output and is shown with the average rate reached. The other
    // branch speaks of a lossy input written without such a setting, where writing adds no loss of
    // that kind.
    if (!out.rateSetting().empty()) {
        written += printed(", %s; %.1f kbit/s on average", out.rateSetting().c_str(), out.averageKbps(seconds));
    } else if (isLossy(in.format())) {
        written += " (without a further loss)";
    }
    s += printed("  processed as   %s samples, written as %s\n", nameOf(in.samplePath()), written.c_str());
    // A deliverable without a known build is named by its file instead.
    const std::string build = deliverable.build() ? kit::buildName(*deliverable.build()) : baseName(deliverable.path());
    s += printed("  deliverable    %s (%s)\n", build.c_str(), deliverable.path().c_str());
    if (r.rich) {
        s += job.key.empty() ? std::string("  richer chain   the host kit's, over that build's arithmetic\n")
                             : "  richer chain   the host kit's, over that build's arithmetic, keyed from " + job.key + "\n";
    }
    s += printed("  peak level     %s in, %s out\n", dbText(r.inputPeak, "dBFS").c_str(),
                 dbText(r.outputPeak, "dBFS").c_str());
    // The gain is linear and a reduction is its negative level: 0.5 gives 6.0 dB. The max turns a
    // gain above 1 into no reduction, and anything below 0.05 dB, which would print as 0.0, is
    // reported as none.
    const double reduction = std::max(0.0, -kit::linearToDb(r.lowestCompGain));
    s += reduction < 0.05 ? std::string("  compressor     did not reduce the gain\n")
                          : printed("  compressor     reduced the gain by up to %.1f dB\n", reduction);
    // The share runs from 0 to 1: 0.25 of an 8 s file prints as 25% and 2.0 s.
    s += printed("  gate           closed (gain below -6 dB) for %.0f%% of the time, %.1f s\n",
                 100.0 * r.gateClosedShare, r.gateClosedShare * seconds);
    if (job.verbose) {
        s += printed("  input peak     %s   library meter\n", dbText(r.meters.inputPeak, "dBFS").c_str());
        s += printed("  envelope peak  %s   library meter\n", dbText(r.meters.envelopePeak, "dBFS").c_str());
        if (r.meters.gainMeasured) {
            s += printed("  gain meter     %s   library meter: the combined gain farthest from 0.25 (-12 dB)\n",
                         dbText(r.meters.combinedGain, "dB").c_str());
        }
    }
    if (!job.plot.empty()) s += "  plot           " + job.plot + "\n";
    return s;
}

// The settings that raised the level, for the advice of a clip warning.
std::string raisingSettings(const kit::RichSettings& s) {
    // Only positive values count, since a setting at or below zero can't have pushed the level up.
    const bool makeUp = s.makeUpDb > 0.0, output = s.outputGainSteps > 0;
    if (makeUp && output) return "lower --make-up or --output-gain";
    if (makeUp) return "lower --make-up";
    if (output) return "lower --output-gain";
    return "lower the input's level (no gain setting raised it)";
}

// Builds one line per kind of overrun, each ending in a newline, and returns an empty string when
// there is nothing to say. Wrapped and clipped 16-bit samples are counted apart, so each has its
// own test.
std::string warningsOf(const RunReport& r, const InputAudio& in, const OutputAudio& out,
                       const kit::RichSettings& settings) {
    std::string w;
    const std::string lower = raisingSettings(settings);
    if (r.wrapped > 0) {
        w += printed(
            "gatecomp: warning: %s: %lld samples went past full scale and wrapped around (--wrap-16-bit: the "
            "library's exact 16-bit output); %s\n",
            in.name().c_str(), static_cast<long long>(r.wrapped), lower.c_str());
    }
    if (r.clippedInt16 > 0) {
        w += printed(
            "gatecomp: warning: %s: %lld samples went past full scale and were clipped (the library's 16-bit "
            "path would wrap them around; --wrap-16-bit keeps its exact output); %s\n",
            in.name().c_str(), static_cast<long long>(r.clippedInt16), lower.c_str());
    }
    if (r.clipped > 0) {
        w += printed("gatecomp: warning: %s: %lld samples above full scale were clipped in the %s output\n",
                     in.name().c_str(), static_cast<long long>(r.clipped), out.description().c_str());
    } else if (in.samplePath() == SamplePath::Float32 && r.outputPeak > 1.0 && !out.reducesBits()) {
        w += printed(
            "gatecomp: note: %s: the output peaks at %+.1f dBFS, above full scale; the float file keeps those "
            "values\n",
            in.name().c_str(), kit::linearToDb(r.outputPeak));
    }
    return w;
}

}  // namespace

std::span<const OptionDef> runOptions() { return kOptionDefs; }

std::string runHelp() {
    return "  --key FILE              the detector hears FILE instead of the input: the input's rate, as\n"
           "                          long as the input or shorter (then silence); one channel, or for a\n"
           "                          two-channel input one or two; not with -o DIR\n"
           "  --key-pad silence|refuse  a key shorter than the input: the detector hears silence after\n"
           "                          its end, so the gate closes there (with a warning), or refuse it\n"
           "                          [silence]\n"
           "  --accept-cut            process a file that ends before the length its header announces\n"
           "                          (cut off while copied or written), with a warning; such a file is\n"
           "                          refused otherwise\n"
           "  --format NAME           write the output as NAME: " + formatNames() +
           "\n"
           "                          [the output's extension; in a batch or on standard output, the input's]\n"
           "  --bits 16|24|32|float   sample depth of the output [the input's]; reducing it clips at full\n"
           "                          scale (counted in a warning), and at 16 bits adds TPDF dither\n"
           "  --no-dither             round without dither when reducing to 16 bits\n"
           "  --plot FILE.png         draw levels, gains and the transfer curve\n"
           "  --plot-range START:END  the part of the file the plot shows, in seconds (60:90, :30, 540:)\n"
           "  --block FRAMES          frames per call of the library, 1 to 65536 [256]\n"
           "  --no-progress           no progress display\n"
           "  --quiet                 no progress display and no summary\n"
           "  --verbose               the library's own meters in the summary\n";
}

// An option with a value that is absent leaves the job's field as it was, while the plain flags
// below are written either way.
void readRunOptions(const Arguments& args, ProcessJob& job) {
    if (const auto block = args.value("block")) {
        const long frames = parseWholeNumber("--block", *block);
        if (frames < 1 || frames > kMaxBlock) throw UsageError("--block " + *block + ": must be from 1 to 65536 frames");
        job.run.blockFrames = static_cast<int>(frames);
    }
    if (const auto plot = args.value("plot")) job.plot = *plot;
    if (const auto range = args.value("plot-range")) {
        // Relies on --plot having been read just above; swapping the two would refuse every range.
        if (job.plot.empty()) throw UsageError("--plot-range needs --plot FILE.png");
        job.plotRange = parsePlotRange(*range);
    }
    if (const auto format = args.value("format")) job.format.container = formatOfName(*format);
    if (const auto bits = args.value("bits")) job.format.subtype = subtypeOfBits(*bits);
    job.format.dither = !args.flag("no-dither");
    // Not an option of this group: it follows from the settings, so those must be in the job
    // already.
    job.run.exactInt16 = job.settings.int16Overs == kit::Int16Overs::Wrap;
    if (const auto key = args.value("key")) {
        if (key->empty()) throw UsageError("--key '': give the key file's name");
        job.key = *key;
    }
    if (const auto pad = args.value("key-pad")) {
        if (*pad == "silence") job.keyPad = KeyPad::Silence;
        else if (*pad == "refuse") job.keyPad = KeyPad::Refuse;
        else throw UsageError("--key-pad " + *pad + ": give silence or refuse");
        // Tested after the value, so a misspelt value is reported before the absent key. job.key
        // has been set above by then.
        if (job.key.empty()) throw UsageError("--key-pad needs --key FILE");
    }
    job.acceptCut = args.flag("accept-cut");
    job.quiet = args.flag("quiet");
    job.verbose = args.flag("verbose");
    // --quiet turns the progress display off as well, even without --no-progress.
    job.run.progress = !job.quiet && !args.flag("no-progress");
}

void checkJob(const ProcessJob& job) {
    // Called for its errors alone; the container it returns is asked for again in runProcessJob.
    containerOf(job);
    if (!job.plot.empty()) checkPlotName(job.plot);
    if (job.output == kStandardStream) checkStandardOutput();
    // "-" as input and "-" as output are two different streams, so equal names are no clash there.
    // For files, sameFile also catches two spellings of one file, such as "a.wav" and "./a.wav".
    const bool streams = job.input == kStandardStream || job.output == kStandardStream;
    if (!streams && (job.output == job.input || sameFile(job.output, job.input))) {
        throw UsageError("the output " + job.output + " is the input file; give the output another name");
    }
    // Without this the plot's commit would replace the audio that was read or has just been
    // written.
    if (!job.plot.empty() && (job.plot == job.input || job.plot == job.output || sameFile(job.plot, job.input) ||
                              sameFile(job.plot, job.output))) {
        throw UsageError("--plot " + job.plot + " names the input or output file; give the plot its own name");
    }
}

JobOutcome runProcessJob(const ProcessJob& job, const ChosenBuild& deliverable) {
    checkJob(job);
    const int container = containerOf(job);

    InputAudio in(job.input, job.acceptCut);
    // A copy, because the job is const and the rate and external key are known only once the files
    // are open. Validation, setup, plot and warnings below use this copy, not job.settings.
    kit::RichSettings settings = job.settings;
    settings.sampleRate = in.sampleRate();
    std::unique_ptr<InputAudio> key;
    std::string keyWarning;
    if (!job.key.empty()) {
        key = std::make_unique<InputAudio>(job.key, job.acceptCut);
        checkKey(*key, in);
        settings.externalKey = true;
        if (key->frames() < in.frames()) {
            const double keySeconds = static_cast<double>(key->frames()) / in.sampleRate();
            const double inSeconds = static_cast<double>(in.frames()) / in.sampleRate();
            if (job.keyPad == KeyPad::Refuse) {
                throw RunError(printed("--key %s: it lasts %.2f s, the input %s %.2f s (--key-pad refuse); give a "
                                       "key as long as the input",
                                       key->name().c_str(), keySeconds, in.name().c_str(), inSeconds));
            }
            // Example: a 10 s input with an 8 s key gives a warning about the last 2.00 s. The
            // text is kept until the run has succeeded and then goes in front of the other
            // warnings.
            keyWarning = printed(
                "gatecomp: warning: --key %s: it lasts %.2f s, the input %s %.2f s: the detector hears silence "
                "for the last %.2f s, so the gate closes there and mutes the input; give a key as long as the "
                "input (--key-pad refuse stops instead)\n",
                key->name().c_str(), keySeconds, in.name().c_str(), inSeconds, inSeconds - keySeconds);
        }
    }
    // Must follow the changes to rate and key above, so that what is checked is what makeSetup and
    // the run receive.
    const kit::RichSettingsCheck check = kit::validate(settings);
    if (!check.ok()) throw RunError(in.name() + ": " + check.message(settings));
    const kit::Setup setup = kit::makeSetup(settings);
    RunOptions run = job.run;
    // run holds plain pointers to the key and, below, to settings; both are locals of this
    // function and have to outlive runFile.
    run.key = key.get();
    // A key needs the richer chain even when the other extra steps are neutral. With neither,
    // run.rich is not set here and any chosen deliverable will do.
    if (key || !kit::extraStepsNeutral(settings, false)) {
        checkRichBuild(deliverable);
        run.rich = &settings;
    }
    const int format = outputFormatFor(in.format(), container, job.format.subtype, in.channels(), in.sampleRate());

    // Created only after the refusals above, so a wrong key, setting or build is reported before
    // an output is begun.
    PendingFile outFile(job.output);
    std::unique_ptr<PendingFile> plotFile;
    if (!job.plot.empty()) plotFile = std::make_unique<PendingFile>(job.plot);

    const std::string outName = job.output == kStandardStream ? "standard output" : job.output;
    // Writes into the pending file's descriptor; outName serves for messages, so standard output
    // gets a readable name.
    OutputAudio out(outFile.fd(), outName, format, in.samplePath(), in.channels(), in.sampleRate(), job.format.dither);
    // Comes before the first samples are written, as an encoder's rate has to be settled by then.
    out.matchRate(in);
    // Made even without a plot, since runFile takes a history in either case. The plot range
    // limits what it shows, not what is processed.
    LevelHistory history(in.frames(), in.sampleRate(), kPlotBins, job.plotRange.start, job.plotRange.end);
    const RunReport report = runFile(in, out, deliverable, setup, run, history);
    // Completes the audio file before the plot is drawn and before the commit puts it in place.
    out.finish();

    if (plotFile) {
        const std::string build =
            deliverable.build() ? kit::buildName(*deliverable.build()) : baseName(deliverable.path());
        std::string caption = in.description() + ", " + (in.channels() == 1 ? "mono" : "2 channels linked") + ", " +
                              nameOf(in.samplePath()) + " path, deliverable " + build;
        // A negative end stands for an open one. The whole file (start 0, open end) gets no
        // remark, while ":30" or "540:" does, with the bounds the history settled on.
        if (job.plotRange.start > 0.0 || job.plotRange.end >= 0.0) {
            caption += printed("; showing %.2f to %.2f s of %.2f s", history.startSeconds(), history.endSeconds(),
                               static_cast<double>(in.frames()) / in.sampleRate());
        }
        PlotInput plot{baseName(in.name()) + "  ->  " + baseName(outName), caption, &history, settings, &setup,
                       job.key.empty() ? std::string() : baseName(job.key)};
        writePlot(plot, *plotFile);
    }
    // The last point at which an interrupt can still leave both files uncommitted; keep it
    // directly before the commits and after the plot, which also takes time.
    if (interruptRequested()) throw CliError("interrupted; nothing was written", kExitInterrupted);
    outFile.commit();
    if (plotFile) plotFile->commit();

    JobOutcome outcome;
    outcome.summary = summaryOf(job, in, out, deliverable, report);
    outcome.warnings = keyWarning + warningsOf(report, in, out, settings);
    // key.get() is null without a key, which the test below skips. Input and key are told apart by
    // address, so the key's warning starts with "--key ".
    for (const InputAudio* file : {&in, key.get()}) {
        if (!file || !file->cut()) continue;
        outcome.warnings += printed(
            "gatecomp: warning: %s%s ends after %.2f s of the %.2f s its header announces (cut off while it was "
            "copied or written); processed the %.2f s it holds (--accept-cut)\n",
            file == &in ? "" : "--key ", file->name().c_str(), file->cut()->found, file->cut()->announced,
            file->cut()->found);
    }
    return outcome;
}

void printOutcome(const ProcessJob& job, const JobOutcome& outcome) {
    // Standard output may be carrying the audio itself, so the summary then moves to standard
    // error. --quiet silences the summary but not the warnings below.
    if (!job.quiet && !outcome.summary.empty()) {
        std::fputs(outcome.summary.c_str(), job.output == kStandardStream ? stderr : stdout);
    }
    std::fputs(outcome.warnings.c_str(), stderr);
}

}  // namespace gatecomp::cli
