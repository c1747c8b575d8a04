// Takes as the live test moves them: interleaved float frames of one or two
// channels at one sample rate, read from and written to 32-bit float WAV.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gatecomp::realtime {

struct Take {
    int channels = 1;
    int sampleRate = 48000;
    std::vector<float> samples;  // interleaved

    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    float at(std::size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

// Throws std::runtime_error with the file name when the file cannot be read
// or written.
Take readTake(const std::string& path);
void writeTake(const std::string& path, const Take& take);

// The take after `frames` frames of digital silence.
Take withLeadIn(const Take& take, std::size_t frames);
// The take without its first `frames` frames (empty when it is shorter).
Take withoutHead(const Take& take, std::size_t frames);

// The first frame in which some channel's magnitude exceeds `level`, or
// take.frames() when there is none.
std::size_t firstFrameAbove(const Take& take, float level);

}  // namespace gatecomp::realtime
