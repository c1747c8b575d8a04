// Runs one frame loop of one deliverable over the guitar take in 256-frame
// blocks, for counting the instructions it executes per frame under
// callgrind (bench/instructions.sh): the count inside the entry point divided
// by the frames processed.
//
// usage: gatecomp_loop_cost_PLATFORM LIBRARY mono|stereo f32|i16 [BLOCKS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "gatecomp/host_kit.h"
#include "settings.h"
#include "signals.h"

// Processes the take from a fresh copy of the initial state and prints the number of frames. Bad
// usage and a library that fails to load both end with status 2.
int main(int argc, char** argv) {
    using namespace gcbench;
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LIBRARY mono|stereo f32|i16 [BLOCKS]\n", argv[0]);
        return 2;
    }
    // The optional lets the library be loaded inside the try block yet outlive it; it must stay
    // loaded as long as process is called.
    std::optional<gatecomp::kit::Deliverable> library;
    try {
        library.emplace(gatecomp::kit::Deliverable::load(argv[1]));
    } catch (const gatecomp::kit::LoadError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    // Any word other than "stereo" selects mono, and likewise any format other than "i16" selects
    // float.
    const bool stereo = std::strcmp(argv[2], "stereo") == 0;
    const bool int16 = std::strcmp(argv[3], "i16") == 0;
    // The default of 64 blocks of 256 frames makes 16384 frames.
    const int blocks = argc > 4 ? std::atoi(argv[4]) : 64;
    const GateCompProcessFn process = stereo ? library->stereo() : library->mono();
    constexpr int kBlock = 256;
    const Settings& setup = settings();
    const Signal take = guitarTake();
    GateCompState state = setup.initialState;
    const float* curve = setup.curve.data();
    const std::int32_t format = int16 ? SAMPLE_FORMAT_INT16 : SAMPLE_FORMAT_FLOAT32;
    std::vector<float> out0f(kBlock), out1f(kBlock);
    std::vector<std::int16_t> out0s(kBlock), out1s(kBlock);
    std::size_t at = 0;
    for (int b = 0; b < blocks; ++b) {
        void* in0 = take.at(0, int16, at);
        void* in1 = take.at(1, int16, at);
        void* o0 = int16 ? static_cast<void*>(out0s.data()) : static_cast<void*>(out0f.data());
        void* o1 = int16 ? static_cast<void*>(out1s.data()) : static_cast<void*>(out1f.data());
        const ChannelBuffer inputs[2] = {{in0, 1, format, 0, 0}, {in1, 1, format, 0, 0}};
        const ChannelBuffer outputs[2] = {{o0, 1, format, 0, 0}, {o1, 1, format, 0, 0}};
        std::int32_t framesOut = 0;
        process(inputs, stereo ? 2 : 1, kBlock, outputs, stereo ? 2 : 1, &framesOut, &setup.params, &state, &curve);
        at = (at + kBlock) % kSignalFrames;
        // Counting from b + 1 places the reset after the block that completes a meter period. The
        // integer division needs kMeterPeriod to be at least kBlock, or the modulus would be zero.
        if ((b + 1) % (kMeterPeriod / kBlock) == 0) resetMeters(state);
    }
    std::printf("%d frames\n", blocks * kBlock);
    return 0;
}
