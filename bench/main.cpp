// Times every deliverable of one platform beside the latency floor and the
// Faust peer: mono and stereo, Float32 and Int16, blocks of 32, 256 and 4096
// frames, on silence, a sine and a guitar-like take; in the 64-bit program
// also our LV2 plugin and the peers' LV2 plugins, on Float32 blocks. Each run goes to
// standard error as it finishes; the summary tables go to standard output.
//
// usage: gatecomp_bench_PLATFORM [--dist=DIR] [Google Benchmark options]
//   --dist=DIR  the platform's dist directory (default: this build's)
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "block_timing.h"
#include "cases.h"
#include "signals.h"
#include "subjects.h"
#include "summary.h"

int main(int argc, char** argv) {
    using namespace gcbench;
    std::string dist = GATECOMP_BENCH_DIST;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dist=", 7) == 0) {
            dist = argv[i] + 7;
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    const std::vector<Subject> subjects = loadSubjects(dist);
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

    SummaryReporter reporter(subjects);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(std::cout, GATECOMP_BENCH_PLATFORM);
    benchmark::Shutdown();
    return 0;
}
