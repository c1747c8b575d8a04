// What the entry-point watches run (realtime/watch/entry_point_watch_test.cpp
// over the deliverables, bench/arm_call_watch.cpp over the ARM builds): a
// take, the shapes of call it goes through, and the run of one entry point
// over it in blocks of many sizes, a control change every five blocks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "call_watch.h"
#include "gatecomp/gatecomp.h"
#include "watch_report.h"

namespace gatecomp::realtime {

inline constexpr int kTakeFrames = 48000;
inline constexpr int kTakeBlockSizes[] = {64, 1, 333, 4096, 7};

// Two channels, interleaved: a decaying note, then low noise, with a few
// samples a careless chain would trip over.
inline std::vector<float> watchedFloatTake() {
    std::vector<float> take(2 * kTakeFrames);
    unsigned noise = 1;
    for (int i = 0; i < kTakeFrames; ++i) {
        const double t = i / 48000.0;
        const double note = i < kTakeFrames / 2 ? 0.9 * std::exp(-4.0 * t) : 0.0;
        for (int c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.002;
            take[2 * i + c] = static_cast<float>(note * std::sin(2 * 3.141592653589793 * (110.0 * (c + 1)) * t) + hiss);
        }
    }
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e-40f, -0.0f, 1e30f};
    for (std::size_t k = 0; k < std::size(odd); ++k) take[30000 + 2 * 977 * k] = odd[k];
    return take;
}

// The take in 16 bits: NaN as silence, the rest limited to full scale.
inline std::vector<std::int16_t> watchedInt16Take(const std::vector<float>& take) {
    std::vector<std::int16_t> out(take.size());
    for (std::size_t i = 0; i < take.size(); ++i) {
        const float v = std::isnan(take[i]) ? 0.0f : std::clamp(take[i], -1.0f, 1.0f);
        out[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return out;
}

struct TakeShape {
    const char* name;
    bool stereoEntry;
    int channels;
    std::int32_t format;
};

inline constexpr TakeShape kTakeShapes[] = {
    {"mono float", false, 1, SAMPLE_FORMAT_FLOAT32},
    {"mono int16", false, 1, SAMPLE_FORMAT_INT16},
    {"stereo entry, one channel, float", true, 1, SAMPLE_FORMAT_FLOAT32},
    {"stereo entry, linked pair, float", true, 2, SAMPLE_FORMAT_FLOAT32},
    {"stereo entry, linked pair, int16", true, 2, SAMPLE_FORMAT_INT16},
};

// The take through one entry point in blocks, starting from `state`, a
// control change every five blocks between the two settings (each with
// `params` and `curve`); whether no call counted anything.
template <class Settings>
bool watchEntryOverTake(GateCompProcessFn entry, const TakeShape& shape, void* input, void* output,
                        std::size_t sampleBytes, const Settings& settings, GateCompState state,
                        const std::string& what) {
    call_watch_reset();
    int block = 0;
    for (int frame = 0; frame < kTakeFrames; ++block) {
        const int frames = std::min(kTakeBlockSizes[block % std::size(kTakeBlockSizes)], kTakeFrames - frame);
        const auto& s = settings[(block / 5) % 2];
        const float* curve = s.curve.data();
        const std::size_t at = static_cast<std::size_t>(frame) * 2 * sampleBytes;
        ChannelBuffer in[2], out[2];
        for (int c = 0; c < 2; ++c) {
            in[c] = {static_cast<char*>(input) + at + c * sampleBytes, 2, shape.format, 0, 0};
            out[c] = {static_cast<char*>(output) + at + c * sampleBytes, 2, shape.format, 0, 0};
        }
        std::int32_t framesOut = 0;
        call_watch_begin();
        entry(in, shape.channels, frames, out, shape.channels, &framesOut, &s.params, &state, &curve);
        call_watch_end();
        frame += frames;
    }
    return reportClean(what);
}

}  // namespace gatecomp::realtime
