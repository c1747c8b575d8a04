#!/bin/sh
# Builds the deliverables and the benchmark programs in their own build
# directory (build-bench/, with its own dist/, so that ./build and ./dist are
# left alone), times every deliverable of each Linux platform beside the
# latency floor, the Faust peer and (x86_64-linux) the LV2 plugins, with each
# loop's limit (bench/instructions.sh counts its instructions under
# callgrind), and prints the summary tables. The line of
# every single run goes to build-bench/bench-PLATFORM.txt.
#
# Our plugins run in two configurations: the benchmark's settings
# (bench/settings.h; "lv2_gatecomp") and the same with the richer chain's
# hysteresis, hold and both key filters on ("lv2_gatecomp_busy"); the last
# table sets both against the fastest peer's single processor. The plugin
# rows alone, with more repetitions:
#   taskset -c CORE build-bench/bench/gatecomp_bench_x86_64-linux \
#       '--benchmark_filter=^(lv2|clap|vst3|x42|lsp)_.*/(mono|stereo)/f32/256/' \
#       --benchmark_repetitions=15 --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true
#
# usage: bench/run.sh [Google Benchmark options]
#   e.g. bench/run.sh --benchmark_min_time=0.2 for steadier figures,
#        bench/run.sh --benchmark_filter=/256/ for the 256-frame blocks only.
#   GATECOMP_BENCH_BUILD=DIR picks another build directory, GATECOMP_BENCH_JOBS=N
#   the build's parallel jobs (default: every processor).
set -e
cd "$(dirname "$0")/.."
build=${GATECOMP_BENCH_BUILD:-build-bench}
mkdir -p "$build"
build=$(cd "$build" && pwd)
log="$build/bench-build.log"
{
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGATECOMP_WINDOWS=OFF -DGATECOMP_DIST_DIR="$build/dist" &&
        cmake --build "$build" --target gatecomp_bench -j "${GATECOMP_BENCH_JOBS:-$(nproc)}"
} >"$log" 2>&1 || { tail -40 "$log"; echo "bench/run.sh: the build failed, see $log" >&2; exit 1; }

# One core for the whole run: a program moved between cores mid-measurement
# loses its caches and branch history.
pin=
if command -v taskset >/dev/null 2>&1; then pin="taskset -c $(($(nproc) - 1))"; fi

ran=0
for platform in x86_64-linux i386-linux; do
    exe="$build/bench/gatecomp_bench_$platform"
    if [ ! -x "$exe" ]; then
        echo "(no benchmark program for $platform: Google Benchmark for it is missing, see $log)"
        continue
    fi
    # Instructions per frame of every loop, for the throughput bounds (needs valgrind).
    counts="$build/instructions-$platform.txt"
    if bench/instructions.sh "$build" "$platform" "$build/dist/$platform" >"$counts"; then
        counts_option="--instructions=$counts"
    else
        echo "(no instruction counts for $platform: the limits are the floor alone)" >&2
        counts_option=
    fi
    echo "timing the $platform deliverables (every run in $build/bench-$platform.txt)..." >&2
    # Five repetitions of each case, interleaved in random order with those
    # of every other case, so that a disturbance of a few seconds on a shared
    # machine hits one repetition of many cases rather than every repetition
    # of one; the tables take the fastest (the side-by-side tables of our
    # plugins, the medians). A subject of ours that cannot be timed ends the
    # run with the program's reason.
    status=0
    $pin "$exe" $counts_option --benchmark_min_time=0.05 --benchmark_repetitions=5 \
        --benchmark_enable_random_interleaving=true "$@" 2>"$build/bench-$platform.txt" || status=$?
    if [ "$status" -ne 0 ]; then
        grep -E '^gatecomp_bench: ' "$build/bench-$platform.txt" >&2 || tail -5 "$build/bench-$platform.txt" >&2
        echo "bench/run.sh: the $platform benchmark failed (status $status), see $build/bench-$platform.txt" >&2
        exit 1
    fi
    grep -E '^\(.* absent: ' "$build/bench-$platform.txt" >&2 || true
    ran=$((ran + 1))
done
[ "$ran" -gt 0 ]
