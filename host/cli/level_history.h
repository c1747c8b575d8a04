// Levels and gains over a stretch of a file (all of it, or the --plot-range),
// gathered block by block into a fixed number of time bins for the plot, one
// per pixel column: per bin the highest and lowest block peak of input and
// output, and the lowest and highest gains (applied, compressor, gate) seen at
// the end of its blocks, so a long file is drawn as the range each column
// covers rather than as a line that zigzags into a solid block.
#pragma once

#include <cstdint>
#include <vector>

namespace gatecomp::cli {

struct LevelBin {
    double inputPeak = 0.0;   // linear, full scale 1: the highest block peak
    double outputPeak = 0.0;
    double inputLow = 0.0;    // the lowest block peak
    double outputLow = 0.0;
    double appliedGain = 0.0;  // lowest in the bin; 0 while no block ended in it
    double compGain = 0.0;
    double gateGain = 0.0;
    double appliedHigh = 0.0;  // highest in the bin
    double compHigh = 0.0;
    double gateHigh = 0.0;
    bool filled = false;
};

class LevelHistory {
public:
    // The bins cover `startSeconds` to `endSeconds` (< 0: the end) of the
    // file, limited to its length.
    LevelHistory(std::int64_t totalFrames, double sampleRate, int maxBins, double startSeconds = 0.0,
                 double endSeconds = -1.0);

    // One processed block starting at frame `start`; gains as the state block
    // holds them after it. Blocks outside the stretch are left out.
    void add(std::int64_t start, std::int64_t frames, double inputPeak, double outputPeak, double appliedGain,
             double compGain, double gateGain);

    const std::vector<LevelBin>& bins() const { return bins_; }
    double secondsPerBin() const { return secondsPerBin_; }
    // The stretch shown, in seconds of the file.
    double startSeconds() const { return static_cast<double>(first_) / sampleRate_; }
    double endSeconds() const { return static_cast<double>(first_ + frames_) / sampleRate_; }
    double seconds() const { return endSeconds() - startSeconds(); }

private:
    double sampleRate_;
    std::int64_t first_;   // first frame of the stretch
    std::int64_t frames_;  // its length, at least 1
    double secondsPerBin_;
    std::vector<LevelBin> bins_;
};

}  // namespace gatecomp::cli
