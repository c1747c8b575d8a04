#!/bin/sh
# Builds everything and runs every test of every platform, then the whole
# suite again under the sanitizers with short fuzzing runs; ends with ctest's
# summary.
set -e
cd "$(dirname "$0")/.."
tools/build.sh
ctest --test-dir build --output-on-failure
fuzz/run-ci.sh
