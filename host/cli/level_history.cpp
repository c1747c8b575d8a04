/*
 * Sorts block peaks and gains into time bins and keeps the range and mean of what falls into each.
 * The constructor fixes the stretch of frames and the number of bins; addInput and addOutput then
 * ask binsOf which bins a block touches and add its values there. gainsAfterBlock prepares the
 * linear gains that addOutput converts to decibels.
 */
#include "level_history.h"

#include <algorithm>
#include <cmath>

namespace gatecomp::cli {

namespace {

// The library bounds the applied gain (output gain x compressor x gate)
// below at 1e-7.
constexpr double kLowestAppliedGain = 1e-7;

// Zero and negative gains have no logarithm and take the floor, as does anything quieter than -150
// dB.
double gainDb(double linear) {
    return linear > 0.0 ? std::max(20.0 * std::log10(linear), LevelHistory::kGainFloorDb) : LevelHistory::kGainFloorDb;
}

}  // namespace

BlockGains gainsAfterBlock(const GateCompState& state, double outputMultiplier, const kit::RichParams* richParams,
                           const kit::RichState* richState) {
    BlockGains g;
    g.comp = state.compGain;
    g.gate = state.gateGain;
    double processed = std::max(kLowestAppliedGain, outputMultiplier * g.comp * g.gate);
    if (richParams && richState) {
        // Make-up on the processed signal, times the ramp's factor while the
        // output gain or make-up moves; the rest of the output is the dry
        // input: 1 - mix, and all of it while bypassed.
        processed *= richParams->makeUpGain * richState->gain.at;
        // With a processed gain of 1.6 and a share of 0.75 the total is 0.75 x 1.6 + 0.25 = 1.45.
        // A share of 0 gives exactly 1, the dry input.
        const double share = richState->wet.at * richState->enabledMix;
        g.total = share * processed + (1.0 - share);
    } else {
        g.total = processed;
    }
    return g;
}

void Spread::add(double value, double summed) {
    // The first value sets both ends; starting from the default 0 would pin the high of
    // all-negative decibel values at 0.
    if (count == 0) {
        low = high = value;
    } else {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    sum += summed;
    ++count;
}

LevelHistory::LevelHistory(std::int64_t totalFrames, double sampleRate, int maxBins, double startSeconds,
                           double endSeconds)
    : sampleRate_(sampleRate) {
    const std::int64_t total = std::max<std::int64_t>(totalFrames, 1);
    const auto frameAt = [&](double seconds) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::llround(seconds * sampleRate)), 0, total);
    };
    // Kept at least one frame before the end, so a start past the file still leaves a stretch of
    // one frame and binsOf never divides by zero.
    first_ = std::min(frameAt(startSeconds), total - 1);
    const std::int64_t last = endSeconds < 0.0 ? total : std::max(frameAt(endSeconds), first_ + 1);
    frames_ = last - first_;
    // Never more bins than frames; maxBins must be at least 1 for the clamp to be valid.
    bins_.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(frames_, 1, maxBins)));
    secondsPerBin_ = static_cast<double>(frames_) / sampleRate / static_cast<double>(bins_.size());
}

// For 1000 frames in 10 bins, a block of 256 at frame 250 covers frames 250 to 505 and so bins 2
// to 5. An empty block counts as one frame, and a block partly outside is trimmed to the stretch.
// The results are left untouched when it returns false.
bool LevelHistory::binsOf(std::int64_t start, std::int64_t frames, std::size_t& first, std::size_t& last) const {
    const std::int64_t end = start + std::max<std::int64_t>(frames, 1);
    if (end <= first_ || start >= first_ + frames_) return false;
    const auto binOf = [&](std::int64_t frame) {
        const std::int64_t bin = (frame - first_) * static_cast<std::int64_t>(bins_.size()) / frames_;
        return static_cast<std::size_t>(std::clamp<std::int64_t>(bin, 0, static_cast<std::int64_t>(bins_.size()) - 1));
    };
    first = binOf(std::max(start, first_));
    last = binOf(std::min(end, first_ + frames_) - 1);
    return true;
}

void LevelHistory::addInput(std::int64_t start, std::int64_t frames, double peak) {
    std::size_t first = 0, last = 0;
    if (!binsOf(start, frames, first, last)) return;
    for (std::size_t b = first; b <= last; ++b) {
        bins_[b].input.add(peak, peak * peak);
    }
}

void LevelHistory::addOutput(std::int64_t start, std::int64_t frames, double peak, const BlockGains& gains) {
    std::size_t first = 0, last = 0;
    if (!binsOf(start, frames, first, last)) return;
    for (std::size_t b = first; b <= last; ++b) {
        LevelBin& bin = bins_[b];
        bin.output.add(peak, peak * peak);
        const double total = gainDb(gains.total), comp = gainDb(gains.comp), gate = gainDb(gains.gate);
        // Gains are averaged in decibels, whereas peaks are averaged by their squares.
        bin.total.add(total, total);
        bin.comp.add(comp, comp);
        bin.gate.add(gate, gate);
    }
}

}  // namespace gatecomp::cli
