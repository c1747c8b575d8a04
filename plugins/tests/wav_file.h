// 32-bit float WAV files for the plugin hosts of the tests, with no library
// beneath them so that the same code builds for Windows.
#pragma once

#include <string>
#include <vector>

namespace gatecomp::plugintest {

struct Audio {
    int channels = 1;
    int sampleRate = 48000;
    std::vector<float> samples;  // interleaved

    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// Reads a float WAV (format 3, or extensible with the float sub-format);
// throws std::runtime_error otherwise.
Audio readWav(const std::string& path);
void writeWav(const std::string& path, const Audio& audio);

}  // namespace gatecomp::plugintest
