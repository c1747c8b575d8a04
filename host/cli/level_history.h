// Levels and gains over the length of a file, gathered block by block into a
// fixed number of time bins for the plot: per bin the input and output peak
// and the lowest gains (applied, compressor, gate) seen at the end of its
// blocks.
#pragma once

#include <cstdint>
#include <vector>

namespace gatecomp::cli {

struct LevelBin {
    double inputPeak = 0.0;   // linear, full scale 1
    double outputPeak = 0.0;
    double appliedGain = 0.0;  // lowest in the bin; 0 while no block ended in it
    double compGain = 0.0;
    double gateGain = 0.0;
    bool filled = false;
};

class LevelHistory {
public:
    LevelHistory(std::int64_t totalFrames, double sampleRate, int maxBins);

    // One processed block starting at frame `start`; gains as the state block
    // holds them after it.
    void add(std::int64_t start, std::int64_t frames, double inputPeak, double outputPeak, double appliedGain,
             double compGain, double gateGain);

    const std::vector<LevelBin>& bins() const { return bins_; }
    double secondsPerBin() const { return secondsPerBin_; }
    double seconds() const { return seconds_; }

private:
    std::int64_t totalFrames_;
    double seconds_;
    double secondsPerBin_;
    std::vector<LevelBin> bins_;
};

}  // namespace gatecomp::cli
