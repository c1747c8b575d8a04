// Calls both entry points of every deliverable of one platform over a take,
// in many block sizes, both sample formats, one channel and a linked pair,
// switching between two parameter sets and curves as a host does when a
// control changes, and counts every allocation, lock and system call made
// inside the calls: there must be none.
//
//   gatecomp_entry_point_watch_<platform> PLATFORM_DIST_DIR PROBE_MODULE
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "call_watch.h"
#include "gatecomp/gatecomp.h"
#include "gatecomp/host_kit.h"
#include "watch_report.h"

namespace {

constexpr int kFrames = 48000;
constexpr int kBlockSizes[] = {64, 1, 333, 4096, 7};

// A parameter block with its curve: a soft compressor above a level, as a
// host would compute it from settings.
struct Setting {
    GateCompParams params;
    std::vector<float> curve;
};

Setting makeSetting(int curveSize, int curveOffset, double thresholdLevel, double ratio, int outputShift) {
    Setting s{};
    s.params = GateCompParams{0.9996f, 0.96f,   0.0f,    curveSize, curveOffset, 0.996f,     0.9998f,
                              0.003f,  0.0003f, 0.98f,   0.9997f,   1.0f,        outputShift};
    s.curve.assign(static_cast<std::size_t>(curveOffset + curveSize + 1), 0.0f);
    for (int k = 0; k <= curveSize; ++k) {
        const double level = static_cast<double>(k) / curveSize;
        const double gain = level <= thresholdLevel ? 1.0 : std::pow(level / thresholdLevel, 1.0 / ratio - 1.0);
        s.curve[static_cast<std::size_t>(curveOffset + k)] = static_cast<float>(gain);
    }
    return s;
}

// Two channels, interleaved: a decaying note, then low noise, with a few
// samples a careless chain would trip over.
std::vector<float> makeFloatTake() {
    std::vector<float> take(2 * kFrames);
    unsigned noise = 1;
    for (int i = 0; i < kFrames; ++i) {
        const double t = i / 48000.0;
        const double note = i < kFrames / 2 ? 0.9 * std::exp(-4.0 * t) : 0.0;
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

std::vector<std::int16_t> toInt16(const std::vector<float>& take) {
    std::vector<std::int16_t> out(take.size());
    for (std::size_t i = 0; i < take.size(); ++i) {
        const float v = std::isnan(take[i]) ? 0.0f : std::clamp(take[i], -1.0f, 1.0f);
        out[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    out[100] = -32768;
    out[101] = 32767;
    return out;
}

struct Shape {
    const char* name;
    bool stereoEntry;
    int channels;
    std::int32_t format;
};

constexpr Shape kShapes[] = {
    {"mono float", false, 1, SAMPLE_FORMAT_FLOAT32},
    {"mono int16", false, 1, SAMPLE_FORMAT_INT16},
    {"stereo entry, one channel, float", true, 1, SAMPLE_FORMAT_FLOAT32},
    {"stereo entry, linked pair, float", true, 2, SAMPLE_FORMAT_FLOAT32},
    {"stereo entry, linked pair, int16", true, 2, SAMPLE_FORMAT_INT16},
};

// Runs the take through one entry point in blocks; returns whether no call
// counted anything.
bool watchTake(GateCompProcessFn entry, const Shape& shape, void* input, void* output, std::size_t sampleBytes,
               const std::array<Setting, 2>& settings, const std::string& what) {
    GateCompState state{0.0f, 0.0f, 0.0f, 1.0f, settings[0].params.gateFloorGain, -1.0f};
    call_watch_reset();
    int block = 0;
    for (int frame = 0; frame < kFrames; ++block) {
        const int frames = std::min(kBlockSizes[block % std::size(kBlockSizes)], kFrames - frame);
        const Setting& s = settings[(block / 5) % 2];  // a control change every five blocks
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
    return gatecomp::realtime::reportClean(what);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PLATFORM_DIST_DIR PROBE_MODULE\n", argv[0]);
        return 2;
    }
    if (!gatecomp::realtime::watchSeesModule(argv[2])) return 1;

    const std::array<Setting, 2> settings = {makeSetting(1024, 0, 0.125, 4.0, 0), makeSetting(256, 3, 0.05, 8.0, 1)};
    std::vector<float> floatTake = makeFloatTake();
    std::vector<std::int16_t> intTake = toInt16(floatTake);
    std::vector<float> floatOut(floatTake.size());
    std::vector<std::int16_t> intOut(intTake.size());

    bool clean = true;
    for (const gatecomp::kit::BuildInfo& build : gatecomp::kit::allBuilds()) {
        // Loaded outside the watch: loading may allocate, a call may not.
        std::optional<gatecomp::kit::Deliverable> lib;
        try {
            lib.emplace(gatecomp::kit::Deliverable::load(argv[1], build));
        } catch (const gatecomp::kit::LoadError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        const GateCompProcessFn mono = lib->mono(), stereo = lib->stereo();
        const std::string name = gatecomp::kit::buildName(build);
        for (const Shape& shape : kShapes) {
            const bool isFloat = shape.format == SAMPLE_FORMAT_FLOAT32;
            clean &= watchTake(shape.stereoEntry ? stereo : mono, shape,
                               isFloat ? static_cast<void*>(floatTake.data()) : intTake.data(),
                               isFloat ? static_cast<void*>(floatOut.data()) : intOut.data(),
                               isFloat ? sizeof(float) : sizeof(std::int16_t), settings, name + ", " + shape.name);
        }
    }
    std::printf(clean ? "no call allocated, locked or entered the kernel\n" : "FAILED: calls counted above\n");
    return clean ? 0 : 1;
}
