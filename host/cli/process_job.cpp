#include "process_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "audio_file.h"
#include "cli_error.h"
#include "deliverable_choice.h"
#include "interrupt.h"
#include "pending_file.h"
#include "plot.h"
#include "settings_options.h"

namespace gatecomp::cli {

namespace {

constexpr OptionDef kOptionDefs[] = {{"plot", true}, {"block", true}, {"quiet", false}, {"no-progress", false}};
constexpr int kPlotBins = 1200;
constexpr long kMaxBlock = 65536;

std::string dbText(double linear, const char* unit) {
    char text[48];
    if (linear <= 0.0) {
        std::snprintf(text, sizeof text, "  -inf %s", unit);
    } else {
        const double db = kit::linearToDb(linear);
        std::snprintf(text, sizeof text, "%6.1f %s", std::fabs(db) < 0.05 ? 0.0 : db, unit);
    }
    return text;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void checkNames(const ProcessJob& job) {
    containerOf(job.output);
    if (!job.plot.empty()) checkPlotName(job.plot);
    if (job.output == job.input || sameFile(job.output, job.input)) {
        throw UsageError("the output " + job.output + " is the input file; give the output another name");
    }
    if (!job.plot.empty() && (job.plot == job.input || job.plot == job.output || sameFile(job.plot, job.input) ||
                              sameFile(job.plot, job.output))) {
        throw UsageError("--plot " + job.plot + " names the input or output file; give the plot its own name");
    }
}

void printSummary(const ProcessJob& job, const InputAudio& in, const OutputAudio& out,
                  const kit::Deliverable& deliverable, const RunReport& r) {
    const double seconds = static_cast<double>(r.frames) / in.sampleRate();
    std::printf("%s -> %s\n", job.input.c_str(), job.output.c_str());
    std::printf("  audio          %.2f s at %d Hz, %s, %s\n", seconds, in.sampleRate(),
                in.channels() == 1 ? "mono" : "2 channels linked", in.description().c_str());
    std::printf("  processed as   %s samples, written as %s\n", nameOf(in.samplePath()), out.description().c_str());
    const std::string build = deliverable.build() ? kit::buildName(*deliverable.build()) : baseName(deliverable.path());
    std::printf("  deliverable    %s (%s)\n", build.c_str(), deliverable.path().c_str());
    std::printf("  input peak     %s   library meter\n", dbText(r.meters.inputPeak, "dBFS").c_str());
    std::printf("  envelope peak  %s   library meter\n", dbText(r.meters.envelopePeak, "dBFS").c_str());
    if (r.meters.gainMeasured) {
        std::printf("  gain meter     %s     library meter: combined gain farthest from 0.25 (-12 dB)\n",
                    dbText(r.meters.combinedGain, "dB").c_str());
    }
    std::printf("  output peak    %s\n", dbText(r.outputPeak, "dBFS").c_str());
    std::printf("  compressor     up to %.1f dB of gain reduction\n",
                std::max(0.0, -kit::linearToDb(r.lowestCompGain)));
    std::printf("  gate           closed %.0f%% of the time\n", 100.0 * r.gateClosedShare);
    if (!job.plot.empty()) std::printf("  plot           %s\n", job.plot.c_str());
}

void printWarnings(const RunReport& r, const InputAudio& in, const OutputAudio& out) {
    if (r.wrapped > 0) {
        std::fprintf(stderr,
                     "gatecomp: warning: %lld samples went past full scale and wrapped around (16-bit output is "
                     "not limited); lower --output-gain\n",
                     static_cast<long long>(r.wrapped));
    }
    if (r.limited > 0) {
        std::fprintf(stderr, "gatecomp: warning: %lld samples above full scale were limited in the %s output\n",
                     static_cast<long long>(r.limited), out.description().c_str());
    } else if (in.samplePath() == SamplePath::Float32 && r.outputPeak > 1.0) {
        std::fprintf(stderr,
                     "gatecomp: note: the output peaks at %+.1f dBFS, above full scale; the float file keeps those "
                     "values\n",
                     kit::linearToDb(r.outputPeak));
    }
}

}  // namespace

std::span<const OptionDef> runOptions() { return kOptionDefs; }

std::string runHelp() {
    return "  --plot FILE.png         draw levels, gains and the transfer curve\n"
           "  --block FRAMES          frames per call of the library, 1 to 65536 [256]\n"
           "  --no-progress           no progress bar\n"
           "  --quiet                 no progress bar and no summary\n";
}

void readRunOptions(const Arguments& args, ProcessJob& job) {
    if (const auto block = args.value("block")) {
        const long frames = parseWholeNumber("--block", *block);
        if (frames < 1 || frames > kMaxBlock) throw UsageError("--block " + *block + ": must be from 1 to 65536 frames");
        job.run.blockFrames = static_cast<int>(frames);
    }
    if (const auto plot = args.value("plot")) job.plot = *plot;
    job.quiet = args.flag("quiet");
    job.run.progress = !job.quiet && !args.flag("no-progress");
}

void runProcessJob(const ProcessJob& job, const Arguments& args) {
    checkNames(job);
    const int container = containerOf(job.output);
    catchInterrupts();

    InputAudio in(job.input);
    kit::Settings settings = job.settings;
    settings.sampleRate = in.sampleRate();
    const kit::SettingsCheck check = kit::validate(settings);
    if (!check.ok()) throw RunError(job.input + ": " + check.message(settings));
    const kit::Setup setup = kit::makeSetup(settings);
    const kit::Deliverable deliverable = chooseDeliverable(args);

    PendingFile outFile(job.output);
    std::unique_ptr<PendingFile> plotFile;
    if (!job.plot.empty()) plotFile = std::make_unique<PendingFile>(job.plot);

    OutputAudio out(outFile.fd(), job.output, container, in.samplePath(), in.channels(), in.sampleRate());
    LevelHistory history(in.frames(), in.sampleRate(), kPlotBins);
    const RunReport report = runFile(in, out, deliverable, setup, job.run, history);
    out.finish();

    if (plotFile) {
        const std::string build =
            deliverable.build() ? kit::buildName(*deliverable.build()) : baseName(deliverable.path());
        PlotInput plot{baseName(job.input) + "  ->  " + baseName(job.output),
                       in.description() + ", " + (in.channels() == 1 ? "mono" : "2 channels linked") + ", " +
                           nameOf(in.samplePath()) + " path, deliverable " + build,
                       &history, settings, &setup};
        writePlot(plot, *plotFile);
    }
    if (interruptRequested()) throw CliError("interrupted; nothing was written", kExitInterrupted);
    outFile.commit();
    if (plotFile) plotFile->commit();

    if (!job.quiet) printSummary(job, in, out, deliverable, report);
    printWarnings(report, in, out);
}

}  // namespace gatecomp::cli
