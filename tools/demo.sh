#!/bin/sh
# Builds everything and runs `gatecomp demo` in the calling directory.
set -e
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/build.sh > build.log 2>&1 || { cat build.log; exit 1; }
cd "$here"
exec "$root/build/bin/gatecomp" demo "$@"
