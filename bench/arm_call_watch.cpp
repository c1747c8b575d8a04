// The real-time call watch (realtime/watch) on ARM Linux, run under
// qemu-user: the compiled-in builds' entry points and the host kit's plugin
// processor over them, called as the ARM plugins call them, make no
// allocation, lock or system call. The entry points run over a take in many
// block sizes, both sample formats, one channel and a linked pair, switching
// between two parameter sets and curves; the plugin processor runs blocks
// with controls changing between them (the library's and the richer
// chain's), unconnected buffers and a side-chain key, all inside the watch.
//
//   gatecomp_arm_call_watch_PLATFORM PROBE_MODULE
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "call_watch.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/plugin_processor.h"
#include "host/kit/built_in_builds.h"
#include "watch_report.h"

namespace {

namespace kit = gatecomp::kit;

constexpr int kFrames = 48000;
constexpr int kBlockSizes[] = {64, 1, 333, 4096, 7};
constexpr int kLongestBlock = 4096;

// Two channels, interleaved: a decaying note, then low noise, with a few
// samples a careless chain would trip over.
std::vector<float> floatTake() {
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

std::vector<std::int16_t> int16Take(const std::vector<float>& take) {
    std::vector<std::int16_t> out(take.size());
    for (std::size_t i = 0; i < take.size(); ++i) {
        const float v = std::isnan(take[i]) ? 0.0f : std::clamp(take[i], -1.0f, 1.0f);
        out[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return out;
}

// Two settings as the kit turns them into a parameter block and a curve.
std::vector<kit::Setup> twoSetups() {
    kit::Settings soft;
    kit::Settings hard;
    hard.compThresholdDb = -30.0;
    hard.compRatio = 8.0;
    hard.gateThresholdDb = -50.0;
    hard.outputGainSteps = 1;
    return {kit::makeSetup(soft), kit::makeSetup(hard)};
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

// The take through one entry point in blocks, a control change every five
// blocks; whether no call counted anything.
bool watchEntry(GateCompProcessFn entry, const Shape& shape, void* input, void* output, std::size_t sampleBytes,
                const std::vector<kit::Setup>& setups, const std::string& what) {
    GateCompState state = kit::initialState(setups[0].params);
    call_watch_reset();
    int block = 0;
    for (int frame = 0; frame < kFrames; ++block) {
        const int frames = std::min(kBlockSizes[block % std::size(kBlockSizes)], kFrames - frame);
        const kit::Setup& s = setups[(block / 5) % 2];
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

// The take through a plugin processor as a host runs it, controls changing
// between blocks; whether no call counted anything.
bool watchProcessor(const kit::EntryPoints& build, kit::Channels channels, const std::string& what) {
    kit::PluginProcessor processor(channels, build);
    processor.activate(48000.0);
    const std::vector<float> take = floatTake();
    std::vector<float> in[2], out[2], key(kLongestBlock, 0.01f);
    for (int c = 0; c < 2; ++c) {
        in[c].resize(kLongestBlock);
        out[c].resize(kLongestBlock);
    }
    // Each block's control change: field, and a value for even and odd blocks.
    struct Change {
        kit::SettingsField field;
        double values[2];
    };
    const Change changes[] = {
        {kit::SettingsField::CompThreshold, {-30.0, -12.0}}, {kit::SettingsField::CompRatio, {2.0, 8.0}},
        {kit::SettingsField::GateThreshold, {-60.0, -40.0}}, {kit::SettingsField::GateHysteresis, {0.0, 6.0}},
        {kit::SettingsField::GateHold, {0.0, 50.0}},         {kit::SettingsField::KeyHighPassOn, {1.0, 0.0}},
        {kit::SettingsField::KeyLowPassOn, {1.0, 0.0}},      {kit::SettingsField::ExternalKey, {1.0, 0.0}},
        {kit::SettingsField::Mix, {50.0, 100.0}},            {kit::SettingsField::MakeUp, {3.0, 0.0}},
        {kit::SettingsField::Lookahead, {2.0, 0.0}},         {kit::SettingsField::Enabled, {0.0, 1.0}},
    };
    call_watch_reset();
    int block = 0;
    for (int frame = 0; frame < kFrames; ++block) {
        const int frames = std::min(kBlockSizes[block % std::size(kBlockSizes)], kFrames - frame);
        for (int i = 0; i < frames; ++i) {
            in[0][i] = take[2 * (frame + i)];
            in[1][i] = take[2 * (frame + i) + 1];
        }
        const float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        const float* keys[2] = {key.data(), key.data()};
        if (block % 7 == 3) inputs[0] = nullptr;  // an unconnected input reads as silence
        if (block % 11 == 5) outputs[0] = nullptr;  // an unconnected output is not written
        const Change& change = changes[block % std::size(changes)];
        call_watch_begin();
        processor.set(change.field, change.values[(block / std::size(changes)) % 2]);
        processor.run(inputs, outputs, static_cast<std::uint32_t>(frames), block % 3 == 0 ? keys : nullptr);
        call_watch_end();
        frame += frames;
    }
    return gatecomp::realtime::reportClean(what);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROBE_MODULE\n", argv[0]);
        return 2;
    }
    if (!gatecomp::realtime::watchSeesModule(argv[1])) return 1;

    const std::vector<kit::Setup> setups = twoSetups();
    std::vector<float> floats = floatTake();
    std::vector<std::int16_t> ints = int16Take(floats);
    std::vector<float> floatOut(floats.size());
    std::vector<std::int16_t> intOut(ints.size());

    bool clean = true;
    int builds = 0;
    for (const kit::BuildInfo& build : kit::allBuilds()) {
        const std::optional<kit::EntryPoints> entries = kit::builtInEntryPoints(build);
        if (!entries) continue;
        ++builds;
        const std::string name = kit::buildName(build);
        for (const Shape& shape : kShapes) {
            const bool isFloat = shape.format == SAMPLE_FORMAT_FLOAT32;
            clean &= watchEntry(shape.stereoEntry ? entries->stereo : entries->mono, shape,
                                isFloat ? static_cast<void*>(floats.data()) : ints.data(),
                                isFloat ? static_cast<void*>(floatOut.data()) : intOut.data(),
                                isFloat ? sizeof(float) : sizeof(std::int16_t), setups, name + ", " + shape.name);
        }
        clean &= watchProcessor(*entries, kit::Channels::Mono, name + ", plugin processor, mono");
        clean &= watchProcessor(*entries, kit::Channels::LinkedPair, name + ", plugin processor, linked pair");
    }
    if (builds == 0) {
        std::printf("FAILED: no compiled-in build\n");
        return 1;
    }
    std::printf(clean ? "no call allocated, locked or entered the kernel\n" : "FAILED: calls counted above\n");
    return clean ? 0 : 1;
}
