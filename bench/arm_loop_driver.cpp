// Runs one frame loop over the guitar take in 256-frame blocks, with the
// benchmark's settings, for counting the instructions it executes under
// qemu-user's instruction-counting plugin (bench/arm_cost.sh): the script
// runs it over N and 2N blocks, and the difference over N blocks of 256
// frames is the loop's instructions per frame, start-up and exit left out.
// The blocks go through the take as bench/loop_cost.cpp's do (which counts
// the x86 deliverables under callgrind), with the meters reset every
// kMeterPeriod frames.
//
// usage: gatecomp_arm_loop_driver_PLATFORM SUBJECT mono|stereo f32|i16 BLOCKS
//   SUBJECT  build      release line 3 GENERIC_MULTI_CORE, the build an ARM
//                       host runs: compiled in on ARM, loaded from the
//                       deliverables (GATECOMP_COST_DIST) elsewhere
//            unchecked  ARM only: the same build compiled with the ARM forms'
//                       NaN fix-ups left out (arm/cost.cmake), to count what
//                       they cost; its NaN results are not SSE2's
//            plugin     the host kit's plugin processor over that build, at
//                       its default settings (the richer chain where the kit
//                       runs it), float only: run() with its meters
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "gatecomp/host_kit.h"
#include "gatecomp/plugin_processor.h"
#include "settings.h"
#include "signals.h"

#if defined(__aarch64__) || defined(__arm__)
#define GATECOMP_COST_COMPILED_IN 1
#include "host/kit/built_in_builds.h"
#else
#define GATECOMP_COST_COMPILED_IN 0
#endif
#ifndef GATECOMP_COST_UNCHECKED
#define GATECOMP_COST_UNCHECKED 0
#endif
#if GATECOMP_COST_UNCHECKED
extern "C" {
// The build without the NaN fix-ups (arm/cost.cmake).
void gatecomp_unchecked_GENERIC_MULTI_CORE_mono(const ChannelBuffer*, int32_t, int32_t, const ChannelBuffer*,
                                                int32_t, int32_t*, const GateCompParams*, GateCompState*,
                                                const float* const*);
void gatecomp_unchecked_GENERIC_MULTI_CORE_stereo(const ChannelBuffer*, int32_t, int32_t, const ChannelBuffer*,
                                                  int32_t, int32_t*, const GateCompParams*, GateCompState*,
                                                  const float* const*);
}
#endif

namespace {

using namespace gcbench;
namespace kit = gatecomp::kit;

constexpr int kBlock = 256;

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s build|unchecked|plugin mono|stereo f32|i16 BLOCKS\n", program);
    return 2;
}

// The build's entry points, and where loaded, the library that holds them.
struct Subject {
    GateCompProcessFn mono = nullptr, stereo = nullptr;
    const kit::BuildInfo* build = nullptr;
    std::optional<kit::Deliverable> library;
};

bool findSubject(std::string_view name, Subject& s) {
    s.build = kit::findBuild(3, "GENERIC_MULTI_CORE");
    if (!s.build) return false;
#if GATECOMP_COST_UNCHECKED
    if (name == "unchecked") {
        s.mono = gatecomp_unchecked_GENERIC_MULTI_CORE_mono;
        s.stereo = gatecomp_unchecked_GENERIC_MULTI_CORE_stereo;
        return true;
    }
#endif
#if GATECOMP_COST_COMPILED_IN
    if (name == "unchecked") return false;
    const std::optional<kit::EntryPoints> e = kit::builtInEntryPoints(*s.build);
    if (!e) return false;
    s.mono = e->mono;
    s.stereo = e->stereo;
    return true;
#else
    if (name == "unchecked") return false;
    try {
        s.library.emplace(kit::Deliverable::load(GATECOMP_COST_DIST, *s.build));
    } catch (const kit::LoadError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    s.mono = s.library->mono();
    s.stereo = s.library->stereo();
    return true;
#endif
}

void runEntry(GateCompProcessFn process, bool stereo, bool int16, int blocks) {
    const Settings& setup = settings();
    const Signal take = guitarTake();
    GateCompState state = setup.initialState;
    const float* curve = setup.curve.data();
    const std::int32_t format = int16 ? SAMPLE_FORMAT_INT16 : SAMPLE_FORMAT_FLOAT32;
    std::vector<float> out0f(kBlock), out1f(kBlock);
    std::vector<std::int16_t> out0s(kBlock), out1s(kBlock);
    void* o0 = int16 ? static_cast<void*>(out0s.data()) : static_cast<void*>(out0f.data());
    void* o1 = int16 ? static_cast<void*>(out1s.data()) : static_cast<void*>(out1f.data());
    const std::int32_t channels = stereo ? 2 : 1;
    std::size_t at = 0;
    for (int b = 0; b < blocks; ++b) {
        const ChannelBuffer inputs[2] = {{take.at(0, int16, at), 1, format, 0, 0}, {take.at(1, int16, at), 1, format, 0, 0}};
        const ChannelBuffer outputs[2] = {{o0, 1, format, 0, 0}, {o1, 1, format, 0, 0}};
        std::int32_t framesOut = 0;
        process(inputs, channels, kBlock, outputs, channels, &framesOut, &setup.params, &state, &curve);
        at = (at + kBlock) % kSignalFrames;
        if ((b + 1) % (kMeterPeriod / kBlock) == 0) resetMeters(state);
    }
}

int runPlugin(Subject& s, bool stereo, int blocks) {
    const kit::Channels channels = stereo ? kit::Channels::LinkedPair : kit::Channels::Mono;
#if GATECOMP_COST_COMPILED_IN
    kit::PluginProcessor processor(channels, kit::EntryPoints{s.mono, s.stereo, s.build});
#else
    kit::PluginProcessor processor(channels, std::move(*s.library));
#endif
    processor.activate(kSampleRate);
    const Signal take = guitarTake();
    std::vector<float> out0(kBlock), out1(kBlock);
    float* const outputs[2] = {out0.data(), out1.data()};
    std::size_t at = 0;
    for (int b = 0; b < blocks; ++b) {
        const float* const inputs[2] = {take.left.data() + at, take.right.data() + at};
        processor.run(inputs, outputs, kBlock);
        at = (at + kBlock) % kSignalFrames;
    }
    std::printf("%s\n", processor.hasRicherChain() ? "richer chain" : "the build alone");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return usage(argv[0]);
    const std::string_view subject = argv[1];
    const bool stereo = std::strcmp(argv[2], "stereo") == 0;
    const bool int16 = std::strcmp(argv[3], "i16") == 0;
    const int blocks = std::atoi(argv[4]);
    if ((subject != "build" && subject != "unchecked" && subject != "plugin") || blocks < 0 ||
        (subject == "plugin" && int16)) {
        return usage(argv[0]);
    }
    Subject s;
    if (!findSubject(subject, s)) {
        std::fprintf(stderr, "%s: no such subject here\n", argv[1]);
        return 2;
    }
    if (subject == "plugin") return runPlugin(s, stereo, blocks);
    runEntry(stereo ? s.stereo : s.mono, stereo, int16, blocks);
    std::printf("%d frames\n", blocks * kBlock);
    return 0;
}
