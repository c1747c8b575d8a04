// Test files for the plugin tests: writes a short guitar-like take, joins
// the channels of two files into one (the second padded with silence to the
// first's length: an input and its side-chain key, as a host that maps a
// file's channels onto every audio input takes them), and compares the
// samples of two files bit for bit.
//
//   audio_tool make OUT.wav CHANNELS float|pcm16 FRAMES
//   audio_tool join A B OUT.wav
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

// Builds the whole take in memory as interleaved floats and writes it in one call at 48 kHz. The
// noise seed is fixed, so the same arguments give the same samples on each run.
int make(const char* path, int channels, bool pcm16, int frames) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    // The samples handed over are floats in both cases; libsndfile converts them when the file is
    // PCM16.
    info.format = SF_FORMAT_WAV | (pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    SNDFILE* f = sf_open(path, SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    unsigned noise = 1;
    for (int i = 0; i < frames; ++i) {
        // A plucked note in the first half, noise only in the second.
        const double t = i / 48000.0;
        // With 48000 frames the note covers frames 0 to 23999 and has decayed from 0.8 to about
        // 0.04 when it is cut (0.8 * e^-3 at 0.5 s).
        const double amplitude = i < frames / 2 ? 0.8 * std::exp(-6.0 * t) : 0.0;
        for (int c = 0; c < channels; ++c) {
            // Unsigned arithmetic wraps by definition, which this generator relies on. Its state
            // advances once per channel, so the channels get different hiss.
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 lie in [0, 1), so the hiss stays within -0.0015 and
            // 0.0015.
            const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.003;
            // Each channel has its own pitch, 110 Hz for the first and 165 Hz for the second, so
            // swapped channels show up in a comparison.
            const double tone = std::sin(2 * std::numbers::pi * (110.0 + 55.0 * c) * t);
            samples[static_cast<std::size_t>(i) * channels + c] = static_cast<float>(amplitude * tone + hiss);
        }
    }
    sf_writef_float(f, samples.data(), frames);
    sf_close(f);
    return 0;
}

// Fills `bytes` with the raw memory of the decoded samples and `info` with the file's shape.
bool read(const char* path, SF_INFO& info, std::vector<unsigned char>& bytes) {
    info = SF_INFO{};
    SNDFILE* f = sf_open(path, SFM_READ, &info);
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    const auto n = static_cast<std::size_t>(info.frames) * info.channels;
    // PCM16 is read as shorts so that no conversion to float comes between the file and the
    // comparison; other formats are read as floats.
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

// Returns 0 for identical samples, 1 for a difference and 2 when a file cannot be read. The sample
// rate is not compared.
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
        std::fprintf(stderr, "%s and %s differ from byte %zu of the samples\n", a, b, i);
        return 1;
    }
    std::printf("%s and %s: %lld frames, identical\n", a, b, static_cast<long long>(ia.frames));
    return 0;
}

// Prints nothing on failure: the result is empty and join reports the error, taking zero channels
// as the sign of an unreadable file.
std::vector<float> readFloats(const char* path, SF_INFO& info) {
    info = SF_INFO{};
    SNDFILE* f = sf_open(path, SFM_READ, &info);
    if (!f) return {};
    std::vector<float> s(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    return s;
}

int join(const char* a, const char* b, const char* out) {
    SF_INFO ia, ib;
    const std::vector<float> sa = readFloats(a, ia), sb = readFloats(b, ib);
    // A second file longer than the first is refused rather than cut.
    if (ia.channels == 0 || ib.channels == 0 || ib.frames > ia.frames) {
        std::fprintf(stderr, "cannot join %s and %s\n", a, b);
        return 2;
    }
    // The sample rate comes from the first file; the output is float whatever the inputs were.
    SF_INFO io = ia;
    io.channels = ia.channels + ib.channels;
    io.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // The zeros are the padding: frames past the second file's end are left as they are.
    std::vector<float> joined(static_cast<std::size_t>(ia.frames) * io.channels, 0.0f);
    for (sf_count_t i = 0; i < ia.frames; ++i) {
        for (int c = 0; c < ia.channels; ++c) joined[i * io.channels + c] = sa[i * ia.channels + c];
        // With a stereo A and a mono B, B's frame 2 lands at 2 * 3 + 2 = 8. The frame check keeps
        // the read inside `sb` when B is shorter.
        for (int c = 0; i < ib.frames && c < ib.channels; ++c) {
            joined[i * io.channels + ia.channels + c] = sb[i * ib.channels + c];
        }
    }
    SNDFILE* f = sf_open(out, SFM_WRITE, &io);
    if (!f) return 1;
    sf_writef_float(f, joined.data(), ia.frames);
    sf_close(f);
    return 0;
}

}  // namespace

// The argument count is tested before argv[1] is read. Any sample format other than "pcm16" means
// float.
int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "make") == 0) {
        return make(argv[2], std::atoi(argv[3]), std::string(argv[4]) == "pcm16", std::atoi(argv[5]));
    }
    if (argc == 4 && std::strcmp(argv[1], "same") == 0) return same(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "join") == 0) return join(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: %s make OUT CHANNELS float|pcm16 FRAMES | join A B OUT | same A B\n", argv[0]);
    return 2;
}
