#!/bin/sh
# CI's reliability run, in a build directory of its own: the x86_64-linux
# deliverables and every test program built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the libFuzzer fuzz targets built with clang,
# then one ctest run of
#   x86_64-linux.*   the whole test suite under the sanitizers, and the seed
#                    corpus replayed through the fuzz targets;
#   fuzz.*           each libFuzzer fuzz target for GATECOMP_FUZZ_SECONDS
#                    (default 60) from the seed corpus.
# About six minutes on two cores. Ends with ctest's summary; a fuzzer's crash
# input is left in BUILD_DIR/fuzz-work/<target>/artifacts.
# usage: fuzz/run-ci.sh [BUILD_DIR]      (default: build-sanitize)
set -e
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
seconds=${GATECOMP_FUZZ_SECONDS:-60}
mkdir -p "$build"
build=$(cd "$build" && pwd)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGATECOMP_PLATFORMS=x86_64-linux -DGATECOMP_WINDOWS=OFF \
    -DGATECOMP_SANITIZE=ON -DGATECOMP_FUZZ=ON -DGATECOMP_FUZZ_SECONDS="$seconds" -DGATECOMP_DIST_DIR="$build/dist"

# Only what these tests need (the test programs of x86_64-linux, which the
# build lists as one target): other tools of the checkout are not built
# against sanitized deliverables.
cmake --build "$build" -j "$(nproc)" --target gatecomp_test_programs_x86_64-linux gatecomp_libfuzzer

export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R '^(x86_64-linux|fuzz)\.'
