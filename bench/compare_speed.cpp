// Times two builds of one deliverable against each other, call by call in
// alternation, so that whatever else the machine does disturbs both alike:
// for changing the processing code for speed on a shared machine. Each loop
// (mono and stereo, Float32 and Int16) runs 20000 calls of 256 frames of the
// guitar take (or of noise at the gate's threshold) per build; the figures are
// time-stamp counter ticks per frame, the 10th percentile and the median.
//
// usage: gatecomp_compare_speed_PLATFORM OLD_LIBRARY NEW_LIBRARY [noise]
#include <x86intrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <random>
#include <vector>

#include "gatecomp/host_kit.h"
#include "kept_loaded.h"
#include "settings.h"
#include "signals.h"

namespace {

using namespace gcbench;


}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OLD_LIBRARY NEW_LIBRARY [noise]\n", argv[0]);
        return 2;
    }
    const EntryPoints builds[2] = {keepLoaded(argv[1]), keepLoaded(argv[2])};
    const Signal signal = argc > 3 && std::strcmp(argv[3], "noise") == 0 ? noiseAtThreshold() : guitarTake();
    const Settings& setup = settings();
    const float* curve = setup.curve.data();
    constexpr std::int32_t kBlock = 256;
    constexpr int kCalls = 20000;
    std::printf("ticks per frame, 10th percentile / median: old, new, new / old (%s)\n", signal.name.c_str());
    for (const bool stereo : {false, true}) {
        for (const bool int16 : {false, true}) {
            const std::int32_t format = int16 ? SAMPLE_FORMAT_INT16 : SAMPLE_FORMAT_FLOAT32;
            GateCompState state[2] = {setup.initialState, setup.initialState};
            std::vector<double> ticks[2];
            std::vector<std::uint32_t> out0(kBlock), out1(kBlock);
            std::size_t at = 0;
            for (int call = 0; call < kCalls; ++call) {
                void* in0 = signal.at(0, int16, at);
                void* in1 = signal.at(1, int16, at);
                const ChannelBuffer inputs[2] = {{in0, 1, format, 0, 0}, {in1, 1, format, 0, 0}};
                const ChannelBuffer outputs[2] = {{out0.data(), 1, format, 0, 0}, {out1.data(), 1, format, 0, 0}};
                // Alternate which build goes first.
                for (int turn = 0; turn < 2; ++turn) {
                    const int b = (call + turn) % 2;
                    const GateCompProcessFn process = stereo ? builds[b].stereo : builds[b].mono;
                    std::int32_t framesOut;
                    const std::uint64_t start = __rdtsc();
                    process(inputs, stereo ? 2 : 1, kBlock, outputs, 2, &framesOut, &setup.params, &state[b], &curve);
                    ticks[b].push_back(static_cast<double>(__rdtsc() - start) / kBlock);
                }
                at = (at + kBlock) % kSignalFrames;
                if (at % kMeterPeriod == 0) {
                    resetMeters(state[0]);
                    resetMeters(state[1]);
                }
            }
            const double old10 = percentile(ticks[0], 0.1), new10 = percentile(ticks[1], 0.1);
            std::printf("%-6s %-7s %6.1f / %6.1f  %6.1f / %6.1f  %.3f\n", stereo ? "stereo" : "mono",
                        int16 ? "Int16" : "Float32", old10, percentile(ticks[0], 0.5), new10,
                        percentile(ticks[1], 0.5), new10 / old10);
        }
    }
    return 0;
}
