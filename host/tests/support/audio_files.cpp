/*
 * Synthesises a repeatable take, converts it to 16 bits and moves samples between memory and sound
 * files through libsndfile. Samples are interleaved throughout, so a vector holds frames times
 * channels values, while the libsndfile calls count in frames. Each function that opens a handle
 * through openWrite or openRead closes it before returning, and a failed open becomes an exception
 * there. The two byte functions go past libsndfile, for contents that need not be audio.
 */
#include "audio_files.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>

namespace hosttest {

namespace {

// libsndfile takes the format, channels and rate from `info` when writing. After a failed open
// there is no handle, so sf_strerror(nullptr) supplies the reason. The caller must close the
// result.
SNDFILE* openWrite(const std::string& path, int format, int channels, int sampleRate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write test file " + path + ": " + sf_strerror(nullptr));
    return f;
}

SNDFILE* openRead(const std::string& path, SF_INFO& info) {
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    return f;
}

}  // namespace

// The noise generator starts from `seed`, so equal arguments repeat the take exactly within one
// build.
std::vector<float> makeTake(int frames, int channels, int sampleRate, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> hiss(-0.001, 0.001);
    std::vector<float> out(static_cast<std::size_t>(frames) * channels);
    // Whole frames per note, 9600 at 48 kHz; the rate must be at least 5, or the divisions by it
    // fail.
    const int noteFrames = sampleRate / 5;  // five notes a second, every third one left out
    for (int i = 0; i < frames; ++i) {
        const int note = i / noteFrames;
        const double t = static_cast<double>(i % noteFrames) / sampleRate;
        // Notes 0 to 5 get 0.9, 0.3, rest, 0.3, 0.9, rest, and then the pattern repeats; a rest
        // leaves only the hiss.
        const double amplitude = note % 3 == 2 ? 0.0 : (note % 2 == 0 ? 0.9 : 0.3);
        const double f = 110.0 * (1 + note % 4);
        // Time restarts with each note, so its sine begins at zero; after 0.2 s the decay is
        // exp(-1.2), taking 0.9 down to about 0.27.
        const double tone = amplitude * std::exp(-t * 6.0) * std::sin(2.0 * std::numbers::pi * f * t);
        for (int c = 0; c < channels; ++c) {
            const double level = c == 0 ? 1.0 : 0.6;
            // The hiss is drawn anew per channel, so the channels differ by more than their level.
            out[static_cast<std::size_t>(i) * channels + c] = static_cast<float>(level * tone + hiss(rng));
        }
    }
    return out;
}

std::vector<std::int16_t> toInt16(const std::vector<float>& samples) {
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamping comes before the cast, so 1.5 becomes 32767 instead of wrapping; -1.0 gives
        // -32767, and only values beyond it can reach -32768.
        out[i] = static_cast<std::int16_t>(std::lrint(std::clamp(samples[i] * 32767.0, -32768.0, 32767.0)));
    }
    return out;
}

void writeFile(const std::string& path, int format, int channels, int sampleRate, const std::vector<float>& frames) {
    SNDFILE* f = openWrite(path, format, channels, sampleRate);
    sf_writef_float(f, frames.data(), static_cast<sf_count_t>(frames.size() / channels));
    sf_close(f);
}

void writeFile(const std::string& path, int format, int channels, int sampleRate,
               const std::vector<std::int16_t>& frames) {
    SNDFILE* f = openWrite(path, format, channels, sampleRate);
    sf_writef_short(f, frames.data(), static_cast<sf_count_t>(frames.size() / channels));
    sf_close(f);
}

FileInfo infoOf(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = openRead(path, info);
    sf_close(f);
    return FileInfo{info.format, info.channels, info.samplerate};
}

std::vector<float> readFloat(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = openRead(path, info);
    std::vector<float> out(static_cast<std::size_t>(info.frames) * info.channels);
    // By default libsndfile scales integer encodings to -1 .. 1 here, so files of either kind
    // compare as floats.
    sf_readf_float(f, out.data(), info.frames);
    sf_close(f);
    return out;
}

std::vector<std::int16_t> readInt16(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = openRead(path, info);
    std::vector<std::int16_t> out(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_short(f, out.data(), info.frames);
    sf_close(f);
    return out;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace hosttest
