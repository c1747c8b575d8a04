/*
 * Loads takes through libsndfile, edits them in memory and saves them again. The editing functions
 * copy their input and change only the sample vector, so channel count and rate carry over.
 * Lengths are given in frames, and the edits multiply them by the channel count to reach the
 * interleaved samples.
 */
#include "take_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gatecomp::realtime {

Take readTake(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // There is no handle to ask after a failed open, so the null form of sf_strerror supplies the
    // reason.
    if (!f) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    Take take;
    take.channels = info.channels;
    take.sampleRate = info.samplerate;
    take.samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    // The result is in frames. The file is closed before the check, so a short read does not leave
    // it open.
    const sf_count_t got = sf_readf_float(f, take.samples.data(), info.frames);
    sf_close(f);
    if (got != info.frames) throw std::runtime_error("cannot read all of " + path);
    return take;
}

void writeTake(const std::string& path, const Take& take) {
    SF_INFO info{};
    info.samplerate = take.sampleRate;
    info.channels = take.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    const auto frames = static_cast<sf_count_t>(take.frames());
    const sf_count_t put = sf_writef_float(f, take.samples.data(), frames);
    sf_close(f);
    if (put != frames) throw std::runtime_error("cannot write all of " + path);
}

Take withLeadIn(const Take& take, std::size_t frames) {
    Take out = take;
    out.samples.insert(out.samples.begin(), frames * static_cast<std::size_t>(take.channels), 0.0f);
    return out;
}

Take withoutHead(const Take& take, std::size_t frames) {
    Take out = take;
    // Clamped to the take: 500 frames asked of a 300-frame stereo take drop 600 samples and leave
    // none.
    const std::size_t drop = std::min(frames, take.frames()) * static_cast<std::size_t>(take.channels);
    out.samples.erase(out.samples.begin(), out.samples.begin() + static_cast<std::ptrdiff_t>(drop));
    return out;
}

// A sample equal to level does not count.
std::size_t firstFrameAbove(const Take& take, float level) {
    for (std::size_t i = 0; i < take.frames(); ++i) {
        for (int c = 0; c < take.channels; ++c) {
            if (std::fabs(take.at(i, c)) > level) return i;
        }
    }
    return take.frames();
}

}  // namespace gatecomp::realtime
