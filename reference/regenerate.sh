#!/bin/sh
# Rewrites reference/digests.txt from the deliverables as they are now built:
# every deliverable of every platform (Windows under Wine) at x87 precisions
# 53 and 64. Only for a change that is meant to alter results (README.md,
# "Reference digests"); never for a speed-up, which must not move a bit.
# usage: reference/regenerate.sh [BUILD_DIR]      (default: build)
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGATECOMP_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for platform in x86_64-linux i386-linux; do
    "$build/reference/gatecomp_reference_check_$platform" compute >"$work/$platform.txt"
done
WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
    wine "$build/i686-windows/reference/gatecomp_reference_check_i686-windows.exe" compute >"$work/i686-windows.txt"

"$build/reference/gatecomp_reference_check_x86_64-linux" merge reference/digests.txt \
    "$work/x86_64-linux.txt" "$work/i386-linux.txt" "$work/i686-windows.txt"
git diff --stat -- reference/digests.txt || true
