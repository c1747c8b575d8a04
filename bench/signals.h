// The three test signals, each a stereo pair long enough that a run does not
// repeat within a few hundred blocks: silence, a sine, and a guitar-like take
// whose quiet passages keep the envelope, compressor and gate hovering around
// their switching points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gcbench {

inline constexpr double kSampleRate = 48000.0;
// A multiple of every block size benchmarked, so blocks never straddle the end.
inline constexpr std::size_t kSignalFrames = std::size_t{1} << 16;

struct Signal {
    std::string name;
    std::vector<float> left, right;
    std::vector<std::int16_t> left16, right16;

    // Frame `frame` of one channel (0 left, 1 right) in the given format, as an
    // entry point's channel buffer takes it.
    void* at(int channel, bool int16, std::size_t frame) const {
        if (int16) return const_cast<std::int16_t*>((channel == 0 ? left16 : right16).data() + frame);
        return const_cast<float*>((channel == 0 ? left : right).data() + frame);
    }
};

Signal silence();
Signal sine();
Signal guitarTake();
// Uniform noise of 0.01 peak, around the gate's threshold (-45 dBFS): the
// envelope, the gate and the compressor cross their switching points at
// random frames.
Signal noiseAtThreshold();

// Full scale 1.0 to 16-bit, rounded and limited as a host's converter does.
std::vector<std::int16_t> toInt16(const std::vector<float>& v);

// The value at fraction p (0 to 1) of the sorted values, for timing summaries.
double percentile(std::vector<double> v, double p);

}  // namespace gcbench
