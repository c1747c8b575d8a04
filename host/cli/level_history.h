// Levels and gains over a stretch of a file (all of it, or the --plot-range),
// gathered block by block into a fixed number of time bins for the plot, one
// per pixel column. Per bin, for the block peaks of input and output and for
// the gains at the ends of the blocks (total, compressor, gate): the lowest,
// the highest and their mean, so that a long file is drawn as the range each
// column covers with its typical value on top, rather than as a line that
// zigzags into a solid block.
#pragma once

#include <cstdint>
#include <vector>

#include "gatecomp/gatecomp.h"
#include "gatecomp/rich_records.h"

namespace gatecomp::cli {

// Linear gains after a block. `total` is what the output got from the
// input: the output gain, compressor, gate and make-up on the processed
// share, plus the dry share (mix, bypass).
struct BlockGains {
    double total = 1.0;
    double comp = 1.0;
    double gate = 1.0;
};

// The gains as the state after a block holds them. `outputMultiplier` is the
// output gain's multiplier; the richer chain's parameters and state (both or
// neither) add make-up, its ramp, the mix and the bypass crossfade.
BlockGains gainsAfterBlock(const GateCompState& state, double outputMultiplier,
                           const kit::RichParams* richParams = nullptr, const kit::RichState* richState = nullptr);

// The values one bin has seen: lowest, highest, and the sum of what stands
// for each in the mean (the value, or its square for a power mean).
struct Spread {
    double low = 0.0;
    double high = 0.0;
    double sum = 0.0;
    std::int64_t count = 0;

    void add(double value, double summed);
    double mean() const { return count > 0 ? sum / static_cast<double>(count) : 0.0; }
};

struct LevelBin {
    // Block peaks, linear (full scale 1); `sum` holds their squares, so that
    // the mean is the power mean of the peaks.
    Spread input, output;
    // Gains at the ends of blocks, in dB (floored at kGainFloorDb).
    Spread total, comp, gate;

    bool hasInput() const { return input.count > 0; }
    bool hasOutput() const { return output.count > 0; }
};

class LevelHistory {
public:
    static constexpr double kGainFloorDb = -150.0;

    // The bins cover `startSeconds` to `endSeconds` (< 0: the end) of the
    // file, limited to its length.
    LevelHistory(std::int64_t totalFrames, double sampleRate, int maxBins, double startSeconds = 0.0,
                 double endSeconds = -1.0);

    // One block of the input starting at frame `start`, and one of the
    // output (its frames counted as the output file's, after any lookahead
    // delay is taken back) with the gains after it. A block spanning several
    // bins (short files) goes to each of them; blocks outside the stretch
    // are left out.
    void addInput(std::int64_t start, std::int64_t frames, double peak);
    void addOutput(std::int64_t start, std::int64_t frames, double peak, const BlockGains& gains);

    const std::vector<LevelBin>& bins() const { return bins_; }
    double secondsPerBin() const { return secondsPerBin_; }
    // The middle of bin `i`, in seconds of the file.
    double binSeconds(std::size_t i) const {
        return startSeconds() + (static_cast<double>(i) + 0.5) * secondsPerBin_;
    }
    // The stretch shown, in seconds of the file.
    double startSeconds() const { return static_cast<double>(first_) / sampleRate_; }
    double endSeconds() const { return static_cast<double>(first_ + frames_) / sampleRate_; }
    double seconds() const { return endSeconds() - startSeconds(); }

private:
    // The bins a block covers, [first, last]; false when it is outside.
    bool binsOf(std::int64_t start, std::int64_t frames, std::size_t& first, std::size_t& last) const;

    double sampleRate_;
    std::int64_t first_;   // first frame of the stretch
    std::int64_t frames_;  // its length, at least 1
    double secondsPerBin_;
    std::vector<LevelBin> bins_;
};

}  // namespace gatecomp::cli
