/*
 * Reduces a stretch of audio to a limited number of time bins holding the extremes of peaks and
 * gains. The constructor fixes the stretch and the bin count; each add() then maps a block's
 * frames to bins and widens their ranges. Memory therefore depends on the bin count and not on the
 * file length.
 */
#include "level_history.h"

#include <algorithm>
#include <cmath>

namespace gatecomp::cli {

LevelHistory::LevelHistory(std::int64_t totalFrames, double sampleRate, int maxBins, double startSeconds,
                           double endSeconds)
    : sampleRate_(sampleRate) {
    const std::int64_t total = std::max<std::int64_t>(totalFrames, 1);
    const auto frameAt = [&](double seconds) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::llround(seconds * sampleRate)), 0, total);
    };
    // Limited to the last frame so that the stretch holds at least one frame even if the start
    // lies past the end.
    first_ = std::min(frameAt(startSeconds), total - 1);
    const std::int64_t last = endSeconds < 0.0 ? total : std::max(frameAt(endSeconds), first_ + 1);
    frames_ = last - first_;
    // A stretch shorter than maxBins gets one bin per frame. maxBins must be at least 1.
    bins_.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(frames_, 1, maxBins)));
    secondsPerBin_ = static_cast<double>(frames_) / sampleRate / static_cast<double>(bins_.size());
}

void LevelHistory::add(std::int64_t start, std::int64_t frames, double inputPeak, double outputPeak,
                       double appliedGain, double compGain, double gateGain) {
    const std::int64_t end = start + std::max<std::int64_t>(frames, 1);
    if (end <= first_ || start >= first_ + frames_) return;
    const auto binOf = [&](std::int64_t frame) {
        // Multiplies before dividing to keep precision: with 48000 frames in 800 bins, frame 24000
        // falls in bin 400.
        const std::int64_t bin = (frame - first_) * static_cast<std::int64_t>(bins_.size()) / frames_;
        return static_cast<std::size_t>(std::clamp<std::int64_t>(bin, 0, static_cast<std::int64_t>(bins_.size()) - 1));
    };
    // A block may span several bins (short files): the peaks go to each of
    // them, the gains to the bin where the block ends.
    const std::size_t first = binOf(std::max(start, first_)), last = binOf(end - 1);
    for (std::size_t b = first; b <= last; ++b) {
        LevelBin& bin = bins_[b];
        // The first block to touch a bin sets highs and lows alike, gains included, even if it
        // ends in a later bin. Starting from the zero defaults would pin each minimum at 0.
        if (!bin.filled) {
            bin.inputPeak = bin.inputLow = inputPeak;
            bin.outputPeak = bin.outputLow = outputPeak;
            bin.appliedGain = bin.appliedHigh = appliedGain;
            bin.compGain = bin.compHigh = compGain;
            bin.gateGain = bin.gateHigh = gateGain;
            bin.filled = true;
            continue;
        }
        bin.inputPeak = std::max(bin.inputPeak, inputPeak);
        bin.outputPeak = std::max(bin.outputPeak, outputPeak);
        bin.inputLow = std::min(bin.inputLow, inputPeak);
        bin.outputLow = std::min(bin.outputLow, outputPeak);
        // Once a bin is filled, only the block's final bin takes its gains, as they were read at
        // the block's end.
        if (b == last) {
            bin.appliedGain = std::min(bin.appliedGain, appliedGain);
            bin.compGain = std::min(bin.compGain, compGain);
            bin.gateGain = std::min(bin.gateGain, gateGain);
            bin.appliedHigh = std::max(bin.appliedHigh, appliedGain);
            bin.compHigh = std::max(bin.compHigh, compGain);
            bin.gateHigh = std::max(bin.gateHigh, gateGain);
        }
    }
}

}  // namespace gatecomp::cli
