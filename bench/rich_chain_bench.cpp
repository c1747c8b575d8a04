// Times the host kit's richer chain against the deliverable whose arithmetic
// it runs (the one the kit picks here), call by call in alternation so that
// whatever else the machine does disturbs all alike: every extra setting
// neutral (the library's steps alone, as a RichProcessor runs them), every
// extra step running at its neutral value, and hysteresis, hold and both key
// filters on. Each loop (mono and stereo, Float32 and Int16) runs 20000 calls
// of 256 frames of the guitar take (or of noise at the gate's threshold) per
// subject; the figures are time-stamp counter ticks per frame, the 10th
// percentile and the median, and the ratio of 10th percentiles to the
// deliverable's.
//
// usage: gatecomp_rich_chain_x86_64-linux [noise] [TARGET]
//   TARGET  a release line 3 build with a richer chain (GENERIC_MULTI_CORE,
//           PENTIUM4) instead of the one the kit picks
#include <x86intrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "gatecomp/rich_chain.h"
#include "settings.h"
#include "signals.h"

namespace {

using namespace gcbench;
using namespace gatecomp::kit;

// The benchmark's settings (bench/settings.h) in a host's units.
RichSettings benchSettings() {
    RichSettings s = neutralRichSettings(gcbench::hostSettings());
    s.int16Overs = Int16Overs::Wrap;
    return s;
}

struct Subject {
    const char* name;
    RichProcessFn mono = nullptr, stereo = nullptr;  // a richer chain, or
    GateCompProcessFn libraryMono = nullptr, libraryStereo = nullptr;  // the deliverable
    RichParams rich{};
    RichState richState{};
    GateCompState state{};
    std::unique_ptr<RichProcessor> processor;  // or a whole processor (lookahead lives there)
};

}  // namespace

int main(int argc, char** argv) {
    const CpuFeatures cpu = detectCpu();
    const BuildInfo* build = richBuild(cpu);
    bool noise = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "noise") == 0) {
            noise = true;
        } else {
            build = findBuild(3, argv[i]);
        }
    }
    if (!build || !richEntryPoints(*build) || !canRun(*build, cpu)) {
        std::fprintf(stderr, "no richer chain for that build on this processor\n");
        return 2;
    }
    const Deliverable deliverable = Deliverable::load(GATECOMP_BENCH_DIST, *build, cpu);
    const RichEntryPoints& rich = *richEntryPoints(*build);
    const Signal signal = noise ? noiseAtThreshold() : guitarTake();

    const RichSettings neutral = benchSettings();
    RichSettings busy = neutral;
    busy.gateHysteresisDb = 6.0;
    busy.gateHoldMs = 50.0;
    busy.keyHighPassOn = true;
    busy.keyHighPassHz = 100.0;
    busy.keyLowPassOn = true;
    busy.keyLowPassHz = 5000.0;
    const Setup setup = makeSetup(neutral);
    const float* curve = setup.curve.data();

    RichSettings peak = busy;
    peak.gateDetector = GateDetector::Peak;
    RichSettings ahead = peak;
    ahead.lookaheadMs = 2.0;

    std::vector<Subject> subjects(6);
    subjects[0].name = "deliverable";
    subjects[0].libraryMono = deliverable.mono();
    subjects[0].libraryStereo = deliverable.stereo();
    const char* names[] = {"", "neutral", "all steps neutral", "hysteresis+hold+filters", "and peak detector",
                           "and 2 ms lookahead"};
    subjects[5].name = names[5];
    // A processor picks its build from the processor's features: without
    // DAZ it runs PENTIUM4's arithmetic, as a TARGET of PENTIUM4 asks.
    CpuFeatures asTarget = cpu;
    if (std::string_view(build->target) == "PENTIUM4") asTarget.daz = false;
    subjects[5].processor = std::make_unique<RichProcessor>(ahead, asTarget);
    for (std::size_t i = 1; i < 5; ++i) {
        Subject& s = subjects[i];
        s.name = names[i];
        s.mono = rich.mono;
        s.stereo = rich.stereo;
        const RichSettings& settings = i == 4 ? peak : i == 3 ? busy : neutral;
        computeRichParams(settings, cpu.daz, s.rich);
        // What a RichProcessor runs for these settings: the library's steps
        // alone where every extra setting is neutral.
        s.rich.steps = i == 1 ? RichSteps::Library : RichSteps::All;
        s.richState = initialRichState(settings);
    }

    constexpr std::int32_t kBlock = 256;
    constexpr int kCalls = 20000;
    std::printf("%s, line%d/%s, ticks per frame, 10th percentile / median (ratio to the deliverable)\n",
                signal.name.c_str(), build->line, std::string(build->target).c_str());
    for (const bool stereo : {false, true}) {
        for (const bool int16 : {false, true}) {
            const std::int32_t format = int16 ? SAMPLE_FORMAT_INT16 : SAMPLE_FORMAT_FLOAT32;
            std::vector<std::vector<double>> ticks(subjects.size());
            for (Subject& s : subjects) s.state = initialState(setup.params);
            std::vector<std::uint32_t> out0(kBlock), out1(kBlock);
            std::size_t at = 0;
            for (int call = 0; call < kCalls; ++call) {
                void* in0 = signal.at(0, int16, at);
                void* in1 = signal.at(1, int16, at);
                const ChannelBuffer inputs[2] = {{in0, 1, format, 0, 0}, {in1, 1, format, 0, 0}};
                const ChannelBuffer outputs[2] = {{out0.data(), 1, format, 0, 0}, {out1.data(), 1, format, 0, 0}};
                // Turn by turn, each subject goes first.
                for (std::size_t turn = 0; turn < subjects.size(); ++turn) {
                    const std::size_t k = (static_cast<std::size_t>(call) + turn) % subjects.size();
                    Subject& s = subjects[k];
                    std::int32_t framesOut;
                    const std::int32_t channels = stereo ? 2 : 1;
                    const std::uint64_t start = __rdtsc();
                    if (s.processor) {
                        if (int16 && stereo) {
                            s.processor->process(static_cast<const std::int16_t*>(in0), static_cast<const std::int16_t*>(in1),
                                                 reinterpret_cast<std::int16_t*>(out0.data()),
                                                 reinterpret_cast<std::int16_t*>(out1.data()), kBlock);
                        } else if (int16) {
                            s.processor->process(static_cast<const std::int16_t*>(in0),
                                                 reinterpret_cast<std::int16_t*>(out0.data()), kBlock);
                        } else if (stereo) {
                            s.processor->process(static_cast<const float*>(in0), static_cast<const float*>(in1),
                                                 reinterpret_cast<float*>(out0.data()),
                                                 reinterpret_cast<float*>(out1.data()), kBlock);
                        } else {
                            s.processor->process(static_cast<const float*>(in0), reinterpret_cast<float*>(out0.data()),
                                                 kBlock);
                        }
                    } else if (s.mono) {
                        (stereo ? s.stereo : s.mono)(inputs, channels, kBlock, outputs, channels, &framesOut,
                                                     &setup.params, &s.state, &curve, nullptr, 0, &s.rich,
                                                     &s.richState);
                    } else {
                        (stereo ? s.libraryStereo : s.libraryMono)(inputs, channels, kBlock, outputs, channels,
                                                                   &framesOut, &setup.params, &s.state, &curve);
                    }
                    ticks[k].push_back(static_cast<double>(__rdtsc() - start) / kBlock);
                }
                at = (at + kBlock) % kSignalFrames;
                if (at % 4096 == 0) {
                    for (Subject& s : subjects) gatecomp::kit::resetMeters(s.state);
                    if (subjects[5].processor) subjects[5].processor->resetMeters();
                }
            }
            const double base = percentile(ticks[0], 0.1);
            std::printf("%-6s %-7s", stereo ? "stereo" : "mono", int16 ? "Int16" : "Float32");
            for (std::size_t k = 0; k < subjects.size(); ++k) {
                const double p10 = percentile(ticks[k], 0.1);
                std::printf("  %s %5.1f / %5.1f (%.2fx)", subjects[k].name, p10, percentile(ticks[k], 0.5),
                            p10 / base);
            }
            std::printf("\n");
        }
    }
    return 0;
}
