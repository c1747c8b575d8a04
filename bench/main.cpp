// Times every deliverable of one platform beside the latency floor and the
// Faust peer: mono and stereo, Float32 and Int16, blocks of 32, 256 and 4096
// frames, on silence, a sine and a guitar-like take; in the 64-bit program
// also our LV2 plugin and the peers' LV2 plugins, on Float32 blocks. Each run goes to
// standard error as it finishes; the summary tables go to standard output.
//
// usage: gatecomp_bench_PLATFORM [--dist=DIR] [Google Benchmark options]
//   --dist=DIR  the platform's dist directory (default: this build's)
//   --instructions=FILE  instructions per frame of every loop (bench/instructions.sh),
//               for the throughput bounds
//   --lv2=DIR, --clap=DIR, --vst3=DIR  where our plugins are (default: this
//               build's; DIR holds gatecomp.lv2, the .clap files, the .vst3 bundles)
//
// Exits with status 1 before timing anything if one of our subjects (a
// deliverable, or in the 64-bit program our LV2, CLAP or VST3 plugin, mono
// or stereo) cannot be loaded or does not process, naming it and the reason;
// peers that are missing are named as absent in the tables.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "block_timing.h"
#include "cases.h"
#include "ipc_kernel.h"
#include "signals.h"
#include "subjects.h"
#include "summary.h"

namespace {

// Lines "SUBJECT mono|stereo f32|i16 COUNT" of bench/instructions.sh.
std::map<std::string, double> readInstructions(const char* path) {
    std::map<std::string, double> counts;
    std::ifstream in(path);
    std::string subject, channels, format;
    double count;
    while (in >> subject >> channels >> format >> count) counts[subject + " " + channels + " " + format] = count;
    if (counts.empty()) std::cerr << "(no instruction counts in " << path << ")\n";
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace gcbench;
    std::string dist = GATECOMP_BENCH_DIST;
    std::map<std::string, double> instructions;
    PluginDirs pluginDirs;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dist=", 7) == 0) {
            dist = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--lv2=", 6) == 0) {
            pluginDirs.lv2Bundles = argv[i] + 6;
        } else if (std::strncmp(argv[i], "--clap=", 7) == 0) {
            pluginDirs.clap = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--vst3=", 7) == 0) {
            pluginDirs.vst3 = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--instructions=", 15) == 0) {
            instructions = readInstructions(argv[i] + 15);
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    std::vector<Absent> absent;
    const std::vector<Subject> subjects = loadSubjects(dist, pluginDirs, absent);
    const std::vector<Signal> signals{silence(), sine(), guitarTake()};

    // Case by case, every subject in turn, so that the subjects compared with
    // each other run close together in time.
    for (const Signal& signal : signals) {
        for (int block : kBlockSizes) {
            for (int channels : {1, 2}) {
                for (bool int16 : {false, true}) {
                    for (const Subject& subject : subjects) {
                        // LV2 audio ports carry floats only.
                        if (subject.isLv2() && int16) continue;
                        const Case c{subject.name, channels, int16, block, signal.name};
                        benchmark::RegisterBenchmark(c.name().c_str(), [&subject, c, &signal](benchmark::State& st) {
                            timeBlocks(st, subject, c, signal);
                        });
                    }
                }
            }
        }
    }

    // The sustained rate of each instruction mix, for the throughput bounds.
    for (KernelMix mix : {KernelMix::Sse2, KernelMix::X87Fcomi, KernelMix::X87Fnstsw}) {
        benchmark::RegisterBenchmark((std::string("kernel/") + kernelName(mix)).c_str(), [mix](benchmark::State& st) {
            std::uint64_t executed = 0;
            for (auto _ : st) executed += runKernel(mix, 4096);
            st.counters["instructions/ns"] =
                benchmark::Counter(static_cast<double>(executed) * 1e-9, benchmark::Counter::kIsRate);
        });
    }

    SummaryReporter reporter(subjects, std::move(absent), GATECOMP_BENCH_PLATFORM, std::move(instructions));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(std::cout);
    benchmark::Shutdown();
    return 0;
}
