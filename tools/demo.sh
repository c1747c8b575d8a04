#!/bin/sh
# Builds everything and runs the demo host on the deliverable suited to this processor.
set -e
cd "$(dirname "$0")/.."
tools/build.sh > build.log 2>&1 || { cat build.log; exit 1; }
exec build/examples/gatecomp_demo "$@"
