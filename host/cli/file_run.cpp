/*
 * Moves audio from an input to an output through either the chosen deliverable or the richer
 * chain, gathering peaks, gains and counts on the way. A fixed set of chunks circulates: the
 * reader thread fills one, the calling thread processes it block by block, the writer thread
 * stores it and hands it back for refilling. Processing stays on the calling thread, since gate
 * and compressor state carries over from block to block. A shared stop flag and the closing of the
 * queues end the threads, and both are joined before a stored error is rethrown or the report is
 * completed.
 */
#include "file_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <cmath>
#include <memory>
#include <vector>

#include "block_processor.h"
#include "chunk_queue.h"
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
// Chunks in flight between the reading, processing and writing threads.
constexpr int kChunks = 4;

// The peak of a block, linear (full scale 1). Eight running maxima let the
// compiler keep them in vector registers; NaN samples are passed over.
double peakOf(const float* samples, std::size_t count) {
    // An ordered comparison with NaN is false, so a lane keeps its value when a NaN sample
    // arrives. The operand order matters for that.
    float lanes[8] = {};
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        for (int k = 0; k < 8; ++k) {
            const float m = std::fabs(samples[i + k]);
            lanes[k] = lanes[k] < m ? m : lanes[k];
        }
    }
    // The up to seven samples left over go into lane 0, which the final reduction covers like the
    // others.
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
    // Widening to int first lets -32768 become 32768, which a 16-bit value can't hold; it then
    // gives a peak of exactly 1.0.
    for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return static_cast<double>(peak) / 32768.0;
}

// Sample has to match the input's sample path, as runFile picks it. The 16-bit instance alone can
// carry a wrap check; the float one leaves that pointer null.
template <class Sample>
RunReport runAs(InputAudio& input, OutputAudio& output, const ChosenBuild& deliverable,
                const kit::Setup& setup, const RunOptions& options, LevelHistory& history) {
    const int channels = input.channels();
    BlockProcessor processor(deliverable, setup, channels);
    std::unique_ptr<kit::RichProcessor> rich;
    if (options.rich) rich = std::make_unique<kit::RichProcessor>(*options.rich);
    std::unique_ptr<WrapCheck> wrapCheck;
    if constexpr (std::is_same_v<Sample, std::int16_t>) {
        // The check is set up only for the deliverable with a positive output shift; elsewhere the
        // later calls are skipped by the null test.
        if (!rich && setup.params.outputShift > 0) wrapCheck = std::make_unique<WrapCheck>(deliverable, setup, channels);
    }
    // The key, read chunk by chunk on this thread; silence after its end.
    const int keyChannels = options.key ? options.key->channels() : 0;
    std::vector<Sample> key;
    const double multiplier = kit::outputGain(setup.params.outputShift);
    ProgressBar progress(input.frames(), input.sampleRate(), options.progress);

    const std::int64_t block = options.blockFrames;
    // Rounds down to whole blocks, but never below one: blocks of 256 give 65536 frames, of 1000
    // give 65000, and of 100000 give 100000. The block size must be positive, being the divisor.
    const std::int64_t chunkFrames = std::max<std::int64_t>(1, kChunkFrames / block) * block;
    const std::size_t chunkSamples = static_cast<std::size_t>(chunkFrames) * channels;
    struct Chunk {
        std::vector<Sample> in, out;
        std::int64_t frames = 0;
        std::int64_t skip = 0;  // leading output frames that are not written
    };
    std::vector<Chunk> chunks(kChunks);
    // The queues pass bare pointers into `chunks`, so that vector must not be resized while the
    // threads run. A chunk belongs to whichever thread popped it last, which is why its buffers
    // need no lock.
    ChunkQueue<Chunk*> empty, filled, processed;
    for (Chunk& c : chunks) {
        c.in.resize(chunkSamples);
        c.out.resize(chunkSamples);
        empty.push(&c);
    }
    std::atomic<bool> stop{false};
    std::exception_ptr readError, writeError;

    // Reading and writing run beside the processing, each on its own thread.
    std::thread reader([&] {
        try {
            while (auto c = empty.pop()) {
                if (stop) break;
                (*c)->frames = input.read((*c)->in.data(), chunkFrames);
                // Zero frames means the end of the input. This chunk is not handed back, but the
                // remaining three keep circulating, so the tail below can still get one.
                if ((*c)->frames == 0) break;
                filled.push(*c);
            }
        } catch (...) {
            // An exception leaving a thread function would terminate the program, so it is kept
            // here and rethrown on the calling thread after the join.
            readError = std::current_exception();
        }
        // Reached on every way out of the loop, including an error; without it the processing loop
        // would wait for more chunks.
        filled.close();
    });
    std::thread writer([&] {
        try {
            while (auto c = processed.pop()) {
                const std::int64_t skip = (*c)->skip;
                // A chunk lying wholly within the latency has frames equal to skip and writes
                // nothing, yet it still goes back to the reader.
                if (!stop && (*c)->frames > skip) {
                    output.write((*c)->out.data() + static_cast<std::size_t>(skip) * channels, (*c)->frames - skip);
                }
                empty.push(*c);
            }
        } catch (...) {
            writeError = std::current_exception();
            stop = true;
            // After a failed write no more chunks come back, so the queue is closed to keep the
            // reader, or the tail step, from waiting for one.
            empty.close();
        }
    });

    RunReport report;
    std::int64_t blocks = 0, closedBlocks = 0;
    bool interrupted = false;
    // Under lookahead the output lags the input by the latency: its first
    // frames are left out and as many frames of silence after the input's
    // end bring out its last ones, so that the file lines up with its input
    // and is as long.
    const std::int64_t latency = rich ? rich->latencyFrames() : 0;
    std::int64_t toSkip = latency;
    const auto gainsOf = [&](const GateCompState& state) {
        return rich ? gainsAfterBlock(state, multiplier, &rich->richParams(), &rich->richState())
                    : gainsAfterBlock(state, multiplier);
    };
    while (auto c = filled.pop()) {
        if (stop) break;
        if (interruptRequested()) {
            interrupted = true;
            break;
        }
        const std::int64_t got = (*c)->frames;
        if (options.key) {
            // Filled with silence first, so whatever the key doesn't cover stays zero once it runs
            // out. The loop below accepts short reads and stops at the first read of zero frames.
            key.assign(static_cast<std::size_t>(got) * keyChannels, Sample{});
            std::int64_t have = 0;
            while (have < got) {
                const std::int64_t n = options.key->read(key.data() + have * keyChannels, got - have);
                if (n == 0) break;
                have += n;
            }
        }
        for (std::int64_t at = 0; at < got; at += block) {
            // The last block may be short: 1000 frames in blocks of 256 run as 256, 256, 256 and
            // 232.
            const auto frames = static_cast<std::int32_t>(std::min(block, got - at));
            const std::size_t offset = static_cast<std::size_t>(at) * channels;
            const Sample* blockIn = (*c)->in.data() + offset;
            Sample* blockOut = (*c)->out.data() + offset;
            if constexpr (std::is_same_v<Sample, std::int16_t>) {
                // Has to come before process(), while the processor still holds the state this
                // block starts from.
                if (wrapCheck) wrapCheck->countBlock(processor, blockIn, frames);
            }
            if (rich) {
                const Sample* blockKey = options.key ? key.data() + static_cast<std::size_t>(at) * keyChannels : nullptr;
                rich->processInterleaved(channels, blockIn, blockOut, frames, blockKey, keyChannels);
            } else {
                processor.process(blockIn, blockOut, frames);
            }
            if constexpr (std::is_same_v<Sample, std::int16_t>) {
                // Clipping comes before the peaks are taken, so the history and the report
                // describe the samples that get written.
                if (wrapCheck && !options.exactInt16) wrapCheck->clipBlock(blockOut);
            }

            const std::size_t samples = static_cast<std::size_t>(frames) * channels;
            const GateCompState& state = rich ? rich->state() : processor.state();
            const double inPeak = peakOf(blockIn, samples), outPeak = peakOf(blockOut, samples);
            // The output's frames lag the input's by the latency, which the
            // file takes back: the history places them where the file has them.
            history.addInput(report.frames, frames, inPeak);
            // report.frames is still this block's start here, as it is advanced at the end of the
            // loop. Under lookahead the first starts are negative, and the history drops or trims
            // those blocks.
            history.addOutput(report.frames - latency, frames, outPeak, gainsOf(state));
            report.inputPeak = std::max(report.inputPeak, inPeak);
            report.outputPeak = std::max(report.outputPeak, outPeak);
            report.lowestCompGain = std::min(report.lowestCompGain, static_cast<double>(state.compGain));
            if (state.gateGain < kGateClosedBelow) ++closedBlocks;
            ++blocks;
            report.frames += frames;
        }
        (*c)->skip = std::min(toSkip, got);
        toSkip -= (*c)->skip;
        processed.push(*c);
        progress.update(report.frames);
    }
    if (latency > 0 && !interrupted && !stop) {
        // Waits until the writer returns a chunk; nothing comes back if the queue was closed by a
        // write error.
        if (auto c = empty.pop()) {
            const std::int64_t tail = std::min<std::int64_t>(latency, chunkFrames);
            // The chunk still holds samples from earlier use, so it must be silenced before it can
            // flush the delay.
            std::fill((*c)->in.begin(), (*c)->in.end(), Sample{});
            key.assign(static_cast<std::size_t>(tail) * keyChannels, Sample{});
            rich->processInterleaved(channels, (*c)->in.data(), (*c)->out.data(), static_cast<std::int32_t>(tail),
                                     options.key ? key.data() : nullptr, keyChannels);
            history.addOutput(report.frames - latency, tail,
                              peakOf((*c)->out.data(), static_cast<std::size_t>(tail) * channels),
                              gainsOf(rich->state()));
            (*c)->frames = tail;
            (*c)->skip = std::min(toSkip, tail);
            processed.push(*c);
        }
    }
    // Set before the queues close, so the writer passes over chunks still queued instead of
    // storing them.
    if (interrupted) stop = true;
    empty.close();
    processed.close();
    reader.join();
    writer.join();
    // The joins make both error slots readable without a lock. A read error takes precedence over
    // a write error, and either over an interruption.
    if (readError) std::rethrow_exception(readError);
    if (writeError) std::rethrow_exception(writeError);
    if (interrupted) throw CliError("interrupted; nothing was written", kExitInterrupted);
    progress.finish();
    report.meters = kit::readMeters(rich ? rich->state() : processor.state());
    report.rich = rich != nullptr;
    // An empty input has no blocks, and the share is then 0 rather than a division by zero. The
    // silent tail isn't counted as a block.
    report.gateClosedShare = blocks > 0 ? static_cast<double>(closedBlocks) / static_cast<double>(blocks) : 0.0;
    // The same count is reported as wrapped or as clipped, depending on whether clipBlock was left
    // out.
    const std::int64_t overs = wrapCheck ? wrapCheck->wrapped() : 0;
    (options.exactInt16 ? report.wrapped : report.clippedInt16) = overs;
    if (rich) {
        (options.exactInt16 ? report.wrapped : report.clippedInt16) =
            static_cast<std::int64_t>(rich->meters().clippedSamples);
    }
    report.clipped = output.clipped();
    return report;
}

}  // namespace

RunReport runFile(InputAudio& input, OutputAudio& output, const ChosenBuild& deliverable,
                  const kit::Setup& setup, const RunOptions& options, LevelHistory& history) {
    if (input.samplePath() == SamplePath::Int16) {
        return runAs<std::int16_t>(input, output, deliverable, setup, options, history);
    }
    return runAs<float>(input, output, deliverable, setup, options, history);
}

}  // namespace gatecomp::cli
