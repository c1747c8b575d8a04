#!/bin/sh
# Configures and builds every deliverable, the demo host and the tests in ./build.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGATECOMP_BUILD_TESTS=ON
cmake --build build -j "$(nproc)"
