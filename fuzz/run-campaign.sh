#!/bin/sh
# The long fuzzing campaign: builds the libFuzzer fuzz targets and runs them
# all at once (GATECOMP_FUZZ_TARGETS="host file" runs only those) for HOURS
# (default 8), each with GATECOMP_FUZZ_JOBS parallel jobs (default: the
# processors shared out among the targets), going on after a crash so that
# one run collects every crash it finds. The corpus each fuzzer grows stays in
# BUILD_DIR/campaign/<target> and is where the next campaign starts; crash
# inputs land in BUILD_DIR/campaign/artifacts.
#
# With GATECOMP_FUZZ_DELIVERABLES=<dir> (for example dist/i386-linux) the two
# entry-point fuzzers call the deliverables in <dir> instead of their
# instrumented copies: the shipped code, fenced by pages without access but
# without sanitizers. The host fuzzer's plugin processor loads them too (its
# LV2 plugin keeps the instrumented copies), not the CLAP and VST3 fuzzers'
# plugins (x86_64 instrumented copies beside them).
#
# usage: fuzz/run-campaign.sh [HOURS] [BUILD_DIR]    (default: 8, build-fuzz-campaign)
# GATECOMP_FUZZ_SECONDS, when set, gives the length in seconds instead.
set -e
cd "$(dirname "$0")/.."
hours=${1:-8}
build=${2:-build-fuzz-campaign}
seconds=${GATECOMP_FUZZ_SECONDS:-$((hours * 3600))}
targets=${GATECOMP_FUZZ_TARGETS:-mono stereo string host clap vst3 file}
count=$(echo $targets | wc -w)
jobs=${GATECOMP_FUZZ_JOBS:-$(( $(nproc) / count > 0 ? $(nproc) / count : 1 ))}
mkdir -p "$build"
build=$(cd "$build" && pwd)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGATECOMP_PLATFORMS=x86_64-linux -DGATECOMP_WINDOWS=OFF \
    -DGATECOMP_BUILD_TESTS=OFF -DGATECOMP_FUZZ=ON -DGATECOMP_DIST_DIR="$build/dist" > "$build/configure.log"
cmake --build "$build" -j "$(nproc)" --target gatecomp_libfuzzer > "$build/build.log"

campaign=$build/campaign
mkdir -p "$campaign/artifacts"
echo "fuzzing for $seconds s with $jobs job(s) per target; logs in $campaign/<target>.log"
for target in $targets; do
    mkdir -p "$campaign/$target"
    # The file fuzzer: its dictionary, and no single allocation past the
    # tool's fixed buffers.
    options=""
    if [ "$target" = file ]; then options="-dict=fuzz/file.dict -malloc_limit_mb=256"; fi
    # shellcheck disable=SC2086
    "$build/libfuzzer/gatecomp_fuzz_$target" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=8192 $options \
        -artifact_prefix="$campaign/artifacts/$target-" \
        "$campaign/$target" "fuzz/corpus/$target" > "$campaign/$target.log" 2>&1 &
done
wait

counts=$(for target in $targets; do printf '%s %s, ' "$(ls "$campaign/$target" | wc -l)" "$target"; done)
echo "corpus: ${counts%, } inputs"
if [ -n "$(ls "$campaign/artifacts")" ]; then
    echo "crash inputs (GCFUZZ_TRACE=1 $build/libfuzzer/gatecomp_fuzz_<target> FILE shows what each does):"
    ls "$campaign/artifacts"
    exit 1
fi
echo "no crash. To add a smallest set of inputs that reach new code to the seed corpus:"
echo "  $build/libfuzzer/gatecomp_fuzz_<target> -set_cover_merge=1 -use_counters=0 -use_cmp=0 \\"
echo "      fuzz/corpus/<target> $campaign/<target>"
