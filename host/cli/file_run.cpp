#include "file_run.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "block_processor.h"
#include "cli_error.h"
#include "interrupt.h"
#include "progress_bar.h"
#include "wrap_check.h"

namespace gatecomp::cli {

namespace {

constexpr double kGateClosedBelow = 0.5;  // -6 dB

double magnitude(std::int16_t s) { return std::fabs(static_cast<double>(s)) / 32768.0; }
double magnitude(float s) { return std::fabs(static_cast<double>(s)); }

template <class Sample>
double peakOf(const std::vector<Sample>& samples, std::size_t count) {
    double peak = 0.0;
    for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, magnitude(samples[i]));
    return peak;
}

template <class Sample>
RunReport runAs(InputAudio& input, OutputAudio& output, const kit::Deliverable& deliverable,
                const kit::Setup& setup, const RunOptions& options, LevelHistory& history) {
    const int channels = input.channels();
    BlockProcessor processor(deliverable, setup, channels);
    std::unique_ptr<WrapCheck> wrapCheck;
    if constexpr (std::is_same_v<Sample, std::int16_t>) {
        if (setup.params.outputShift > 0) wrapCheck = std::make_unique<WrapCheck>(deliverable, setup, channels);
    }
    const double multiplier = kit::outputGain(setup.params.outputShift);
    ProgressBar progress(input.frames(), input.sampleRate(), options.progress);

    std::vector<Sample> in(static_cast<std::size_t>(options.blockFrames) * channels), out(in.size());
    RunReport report;
    std::int64_t blocks = 0, closedBlocks = 0;
    for (;;) {
        if (interruptRequested()) throw CliError("interrupted; nothing was written", kExitInterrupted);
        const std::int32_t frames = static_cast<std::int32_t>(input.read(in.data(), options.blockFrames));
        if (frames == 0) break;
        if constexpr (std::is_same_v<Sample, std::int16_t>) {
            if (wrapCheck) wrapCheck->countBlock(processor, in.data(), frames);
        }
        processor.process(in.data(), out.data(), frames);
        output.write(out.data(), frames);

        const std::size_t samples = static_cast<std::size_t>(frames) * channels;
        const GateCompState& state = processor.state();
        const double inPeak = peakOf(in, samples), outPeak = peakOf(out, samples);
        const double applied = std::max(1e-7, multiplier * state.compGain * state.gateGain);
        history.add(report.frames, frames, inPeak, outPeak, applied, state.compGain, state.gateGain);
        report.inputPeak = std::max(report.inputPeak, inPeak);
        report.outputPeak = std::max(report.outputPeak, outPeak);
        report.lowestCompGain = std::min(report.lowestCompGain, static_cast<double>(state.compGain));
        if (state.gateGain < kGateClosedBelow) ++closedBlocks;
        if (output.limitsToFullScale()) {
            report.limited += std::count_if(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(samples),
                                            [](Sample s) { return magnitude(s) > 1.0; });
        }
        ++blocks;
        report.frames += frames;
        progress.update(report.frames);
    }
    progress.finish();
    report.meters = kit::readMeters(processor.state());
    report.gateClosedShare = blocks > 0 ? static_cast<double>(closedBlocks) / static_cast<double>(blocks) : 0.0;
    report.wrapped = wrapCheck ? wrapCheck->wrapped() : 0;
    return report;
}

}  // namespace

RunReport runFile(InputAudio& input, OutputAudio& output, const kit::Deliverable& deliverable,
                  const kit::Setup& setup, const RunOptions& options, LevelHistory& history) {
    if (input.samplePath() == SamplePath::Int16) {
        return runAs<std::int16_t>(input, output, deliverable, setup, options, history);
    }
    return runAs<float>(input, output, deliverable, setup, options, history);
}

}  // namespace gatecomp::cli
