// Small audio files for the tests, written and read back with libsndfile,
// and a take to put in them: plucked tones of different loudness over a low
// noise floor, the second channel with its own level.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

// Interleaved float frames in -1 .. 1.
std::vector<float> makeTake(int frames, int channels, int sampleRate, unsigned seed = 7);
std::vector<std::int16_t> toInt16(const std::vector<float>& samples);

// `format` is a libsndfile format (container | encoding).
void writeFile(const std::string& path, int format, int channels, int sampleRate, const std::vector<float>& frames);
void writeFile(const std::string& path, int format, int channels, int sampleRate,
               const std::vector<std::int16_t>& frames);

struct FileInfo {
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
};

FileInfo infoOf(const std::string& path);
std::vector<float> readFloat(const std::string& path);
std::vector<std::int16_t> readInt16(const std::string& path);

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace hosttest
