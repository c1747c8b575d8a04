#include "level_history.h"

#include <algorithm>

namespace gatecomp::cli {

LevelHistory::LevelHistory(std::int64_t totalFrames, double sampleRate, int maxBins)
    : totalFrames_(std::max<std::int64_t>(totalFrames, 1)),
      seconds_(static_cast<double>(totalFrames) / sampleRate),
      bins_(static_cast<std::size_t>(std::clamp<std::int64_t>(totalFrames, 1, maxBins))) {
    secondsPerBin_ = static_cast<double>(totalFrames_) / sampleRate / static_cast<double>(bins_.size());
}

void LevelHistory::add(std::int64_t start, std::int64_t frames, double inputPeak, double outputPeak,
                       double appliedGain, double compGain, double gateGain) {
    const auto binOf = [&](std::int64_t frame) {
        const std::int64_t bin = frame * static_cast<std::int64_t>(bins_.size()) / totalFrames_;
        return static_cast<std::size_t>(std::clamp<std::int64_t>(bin, 0, static_cast<std::int64_t>(bins_.size()) - 1));
    };
    // A block may span several bins (short files): the peaks go to each of
    // them, the gains to the bin where the block ends.
    const std::size_t first = binOf(start), last = binOf(start + std::max<std::int64_t>(frames, 1) - 1);
    for (std::size_t b = first; b <= last; ++b) {
        bins_[b].inputPeak = std::max(bins_[b].inputPeak, inputPeak);
        bins_[b].outputPeak = std::max(bins_[b].outputPeak, outputPeak);
    }
    for (std::size_t b = first; b <= last; ++b) {
        LevelBin& bin = bins_[b];
        if (!bin.filled) {
            bin.appliedGain = appliedGain;
            bin.compGain = compGain;
            bin.gateGain = gateGain;
            bin.filled = true;
        } else if (b == last) {
            bin.appliedGain = std::min(bin.appliedGain, appliedGain);
            bin.compGain = std::min(bin.compGain, compGain);
            bin.gateGain = std::min(bin.gateGain, gateGain);
        }
    }
}

}  // namespace gatecomp::cli
