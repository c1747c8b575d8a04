// Test files for the plugin tests: writes a short guitar-like take, and
// compares the samples of two files bit for bit.
//
//   audio_tool make OUT.wav CHANNELS float|pcm16 FRAMES
//   audio_tool same A B
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Renders the take in memory as interleaved floats and writes it in one call. The noise generator
// starts from a fixed seed, so the same arguments give the same samples on every run.
int make(const char* path, int channels, bool pcm16, int frames) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    SNDFILE* f = sf_open(path, SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, sf_strerror(nullptr));
        return 1;
    }
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    unsigned noise = 1;
    for (int i = 0; i < frames; ++i) {
        // A plucked note in the first half, noise only in the second.
        const double t = i / 48000.0;
        // With 48000 frames the note decays from 0.8 to about 0.04 at half a second, then cuts to
        // zero.
        const double amplitude = i < frames / 2 ? 0.8 * std::exp(-6.0 * t) : 0.0;
        for (int c = 0; c < channels; ++c) {
            // Unsigned arithmetic wraps, which the generator relies on. It advances once per
            // channel, so channels get different noise.
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits scale to [0, 1), so the hiss lies within ±0.0015 and the sum with
            // the tone stays below full scale.
            const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.003;
            const double tone = std::sin(2 * std::numbers::pi * (110.0 + 55.0 * c) * t);
            samples[static_cast<std::size_t>(i) * channels + c] = static_cast<float>(amplitude * tone + hiss);
        }
    }
    sf_writef_float(f, samples.data(), frames);
    sf_close(f);
    return 0;
}

// Fetches 16-bit files as shorts and others as floats, so PCM16 samples are compared without
// conversion.
bool read(const char* path, SF_INFO& info, std::vector<unsigned char>& bytes) {
    info = SF_INFO{};
    SNDFILE* f = sf_open(path, SFM_READ, &info);
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    const auto n = static_cast<std::size_t>(info.frames) * info.channels;
    if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
        std::vector<short> s(n);
        sf_readf_short(f, s.data(), info.frames);
        bytes.assign(reinterpret_cast<unsigned char*>(s.data()), reinterpret_cast<unsigned char*>(s.data() + n));
    } else {
        std::vector<float> s(n);
        sf_readf_float(f, s.data(), info.frames);
        bytes.assign(reinterpret_cast<unsigned char*>(s.data()), reinterpret_cast<unsigned char*>(s.data() + n));
    }
    sf_close(f);
    return true;
}

// Returns 0 for identical, 1 for different and 2 for unreadable. Comparing bytes makes equal NaN
// patterns match and tells +0 from -0.
int same(const char* a, const char* b) {
    SF_INFO ia, ib;
    std::vector<unsigned char> da, db;
    if (!read(a, ia, da) || !read(b, ib, db)) return 2;
    if (ia.frames != ib.frames || ia.channels != ib.channels) {
        std::fprintf(stderr, "%s and %s differ in shape\n", a, b);
        return 1;
    }
    if (da != db) {
        std::size_t i = 0;
        while (da[i] == db[i]) ++i;
        // In 16-bit stereo, byte 10 is frame 2, second channel.
        std::fprintf(stderr, "%s and %s differ from byte %zu of the samples\n", a, b, i);
        return 1;
    }
    std::printf("%s and %s: %lld frames, identical\n", a, b, static_cast<long long>(ia.frames));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "make") == 0) {
        return make(argv[2], std::atoi(argv[3]), std::string(argv[4]) == "pcm16", std::atoi(argv[5]));
    }
    if (argc == 4 && std::strcmp(argv[1], "same") == 0) return same(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s make OUT CHANNELS float|pcm16 FRAMES | same A B\n", argv[0]);
    return 2;
}
