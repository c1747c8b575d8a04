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
// Frames read and written per libsndfile call: a whole number of blocks, at
// least this many.
constexpr std::int64_t kChunkFrames = 65536;

// The peak of a block, linear (full scale 1). Eight running maxima let the
// compiler keep them in vector registers; NaN samples are passed over.
double peakOf(const float* samples, std::size_t count) {
    float lanes[8] = {};
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        for (int k = 0; k < 8; ++k) {
            const float m = std::fabs(samples[i + k]);
            lanes[k] = lanes[k] < m ? m : lanes[k];
        }
    }
    for (; i < count; ++i) {
        const float m = std::fabs(samples[i]);
        lanes[0] = lanes[0] < m ? m : lanes[0];
    }
    float peak = 0.0f;
    for (const float lane : lanes) peak = peak < lane ? lane : peak;
    return peak;
}

double peakOf(const std::int16_t* samples, std::size_t count) {
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return static_cast<double>(peak) / 32768.0;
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

    const std::int64_t block = options.blockFrames;
    const std::int64_t chunk = std::max<std::int64_t>(1, kChunkFrames / block) * block;
    std::vector<Sample> in(static_cast<std::size_t>(chunk) * channels), out(in.size());
    RunReport report;
    std::int64_t blocks = 0, closedBlocks = 0;
    for (;;) {
        if (interruptRequested()) throw CliError("interrupted; nothing was written", kExitInterrupted);
        const std::int64_t got = input.read(in.data(), chunk);
        if (got == 0) break;
        for (std::int64_t at = 0; at < got; at += block) {
            const auto frames = static_cast<std::int32_t>(std::min(block, got - at));
            const std::size_t offset = static_cast<std::size_t>(at) * channels;
            const Sample* blockIn = in.data() + offset;
            Sample* blockOut = out.data() + offset;
            if constexpr (std::is_same_v<Sample, std::int16_t>) {
                if (wrapCheck) wrapCheck->countBlock(processor, blockIn, frames);
            }
            processor.process(blockIn, blockOut, frames);

            const std::size_t samples = static_cast<std::size_t>(frames) * channels;
            const GateCompState& state = processor.state();
            const double inPeak = peakOf(blockIn, samples), outPeak = peakOf(blockOut, samples);
            const double applied = std::max(1e-7, multiplier * state.compGain * state.gateGain);
            history.add(report.frames, frames, inPeak, outPeak, applied, state.compGain, state.gateGain);
            report.inputPeak = std::max(report.inputPeak, inPeak);
            report.outputPeak = std::max(report.outputPeak, outPeak);
            report.lowestCompGain = std::min(report.lowestCompGain, static_cast<double>(state.compGain));
            if (state.gateGain < kGateClosedBelow) ++closedBlocks;
            ++blocks;
            report.frames += frames;
        }
        output.write(out.data(), got);
        progress.update(report.frames);
    }
    progress.finish();
    report.meters = kit::readMeters(processor.state());
    report.gateClosedShare = blocks > 0 ? static_cast<double>(closedBlocks) / static_cast<double>(blocks) : 0.0;
    report.wrapped = wrapCheck ? wrapCheck->wrapped() : 0;
    report.clipped = output.clipped();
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
