/*
 * Builds one block's buffers from a Run action's signals, amplitude and seed. The constructor has
 * fill() make each channel's input and key, which share one peak. It then scans the finished
 * samples to record where non-finite ones lie.
 */
#include "host_block.h"

#include <cmath>
#include <limits>
#include <utility>

namespace gcfuzz {

namespace {

// A small generator, so that a block's samples cost no input bytes.
struct Lcg {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // In [-1, 1).
    float unit() { return static_cast<float>(static_cast<std::int32_t>(next())) / 2147483648.0f; }
};

}  // namespace

HostBlock::HostBlock(const Action& run, int channels)
    : frames_(run.frames), channels_(channels), inPlace_(run.inPlace) {
    // The buffer arrays have two entries, so channels must not exceed 2.
    for (int c = 0; c < channels; ++c) {
        // new float[0] is a valid pointer to nothing: a connected, empty buffer.
        in_[c].reset(new float[frames_]);
        key_[c].reset(new float[frames_]);
        const auto k = static_cast<std::uint32_t>(c);
        // fill() stands left of && so that it runs even after an earlier channel cleared the flag;
        // otherwise this channel's samples would stay unset.
        finiteInput_ = fill(in_[c].get(), run.input, run.amplitude, run.seed + 7919u * k) && finiteInput_;
        finiteKey_ = fill(key_[c].get(), run.key, run.amplitude, ~run.seed + 104729u * k) && finiteKey_;
        if (!inPlace_) {
            out_[c].reset(new float[frames_]);
            for (std::uint32_t i = 0; i < frames_; ++i) out_[c][i] = poison();
        }
        for (std::uint32_t i = 0; i < frames_; ++i) {
            // wild points into the member array, so the range covers both channels: non-finite
            // inputs at frame 5 of one and frames 2 and 9 of the other give 2 and 9.
            for (auto [samples, wild] : {std::pair{in_[c].get(), wildInput_}, std::pair{key_[c].get(), wildKey_}}) {
                if (std::isfinite(samples[i])) continue;
                const auto frame = static_cast<std::int64_t>(i);
                if (wild[0] < 0 || frame < wild[0]) wild[0] = frame;
                if (frame > wild[1]) wild[1] = frame;
            }
        }
    }
}

bool HostBlock::fill(float* samples, Signal signal, float amplitude, std::uint32_t seed) {
    Lcg rng{seed};
    bool finite = true;
    // Radians per frame, from 0.01 to 1.93; seed 100 leaves remainder 3, which gives 0.07.
    const float step = 0.01f + static_cast<float>(seed % 97) / 50.0f;
    for (std::uint32_t i = 0; i < frames_; ++i) {
        float v = 0.0f;
        switch (signal) {
            case Signal::Silence: v = 0.0f; break;
            case Signal::Sine: v = amplitude * std::sin(step * static_cast<float>(i)); break;
            case Signal::Noise: v = amplitude * rng.unit(); break;
            case Signal::Wild: {
                const std::uint32_t r = rng.next();
                // The top four bits pick the kind: 0 to 4 give special values, the other 11 of 16
                // outcomes noise from a fresh draw.
                switch (r >> 28) {
                    case 0: v = std::numeric_limits<float>::quiet_NaN(); break;
                    case 1: v = std::numeric_limits<float>::infinity(); break;
                    case 2: v = -std::numeric_limits<float>::infinity(); break;
                    case 3: v = std::bit_cast<float>(0x7F800001u); break;  // a signalling NaN of another pattern
                    case 4: v = std::bit_cast<float>(r & 0x807FFFFFu); break;  // a denormal
                    default: v = amplitude * rng.unit(); break;
                }
                break;
            }
            case Signal::Denormal: v = std::bit_cast<float>(rng.next() & 0x807FFFFFu); break;
            case Signal::Constant: v = amplitude; break;
        }
        // In place, a poison input sample would later read as an output never written.
        if (isPoison(v)) v = 0.0f;
        if (!std::isfinite(v)) {
            finite = false;
        } else {
            peak_ = std::fmax(peak_, std::fabs(v));
        }
        samples[i] = v;
    }
    return finite;
}

}  // namespace gcfuzz
