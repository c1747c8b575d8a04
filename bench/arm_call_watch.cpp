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
#include "watched_take.h"

namespace {

namespace kit = gatecomp::kit;

using gatecomp::realtime::kTakeBlockSizes;
using gatecomp::realtime::kTakeFrames;
constexpr int kLongestBlock = 4096;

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

// The take through a plugin processor as a host runs it, controls changing
// between blocks; whether no call counted anything.
bool watchProcessor(const kit::EntryPoints& build, kit::Channels channels, const std::string& what) {
    kit::PluginProcessor processor(channels, build);
    processor.activate(48000.0);
    const std::vector<float> take = gatecomp::realtime::watchedFloatTake();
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
    for (int frame = 0; frame < kTakeFrames; ++block) {
        const int frames = std::min(kTakeBlockSizes[block % std::size(kTakeBlockSizes)], kTakeFrames - frame);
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
    std::vector<float> floats = gatecomp::realtime::watchedFloatTake();
    std::vector<std::int16_t> ints = gatecomp::realtime::watchedInt16Take(floats);
    std::vector<float> floatOut(floats.size());
    std::vector<std::int16_t> intOut(ints.size());

    bool clean = true;
    int builds = 0;
    for (const kit::BuildInfo& build : kit::allBuilds()) {
        const std::optional<kit::EntryPoints> entries = kit::builtInEntryPoints(build);
        if (!entries) continue;
        ++builds;
        const std::string name = kit::buildName(build);
        for (const gatecomp::realtime::TakeShape& shape : gatecomp::realtime::kTakeShapes) {
            const bool isFloat = shape.format == SAMPLE_FORMAT_FLOAT32;
            clean &= gatecomp::realtime::watchEntryOverTake(
                shape.stereoEntry ? entries->stereo : entries->mono, shape,
                isFloat ? static_cast<void*>(floats.data()) : ints.data(),
                isFloat ? static_cast<void*>(floatOut.data()) : intOut.data(),
                isFloat ? sizeof(float) : sizeof(std::int16_t), setups, kit::initialState(setups[0].params),
                name + ", " + shape.name);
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
