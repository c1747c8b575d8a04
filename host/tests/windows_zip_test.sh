#!/bin/sh
# The Windows kit as users get it: `cpack -G ZIP` in the Windows sub-build
# makes the zip, which must hold the README, the headers, the host kit, the
# DLLs of the dist directory and the demo host. Unpacked into a scratch directory, the demo
# host runs from there under Wine (finding the DLLs from its own place) with
# the output of i386-linux, and a C++ host compiled with mingw-w64 against
# the unpacked headers and static library runs the build suited to this
# processor.
#
# usage: windows_zip_test.sh WINDOWS_BUILD SOURCE LINUX_DEMO DIST SCRATCH
set -eu
build=$1 source=$2 linux_demo=$3 dist=$4 scratch=$5
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch/unpacked"
(cd "$build" && cpack -G ZIP -B "$scratch/package") > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G ZIP"; }
set -- "$scratch"/package/gatecomp-*-i686-windows.zip
[ -f "$1" ] || fail "no zip in $scratch/package"
echo "made $(basename "$1")"
(cd "$scratch/unpacked" && cmake -E tar xf "$1")
root=$(echo "$scratch"/unpacked/gatecomp-*-i686-windows)
[ -d "$root" ] || fail "the zip has no top-level gatecomp-<version>-i686-windows directory"

for file in README.txt bin/gatecomp_demo.exe include/gatecomp/gatecomp.h include/gatecomp/fixed_string.h \
            include/gatecomp/host_kit.h lib/libgatecomp_host_kit.a examples/gatecomp_demo.c; do
  [ -f "$root/$file" ] || fail "the zip lacks $file"
done
for line in 1 2 3; do
  for dll in "$dist"/i686-windows/line$line/*.dll; do
    cmp "$dll" "$root/lib/gatecomp/i686-windows/line$line/$(basename "$dll")" || fail "the zip's copy of $dll"
  done
done
count=$(find "$root/lib/gatecomp" -name '*.dll' | wc -l)
built=$(find "$dist/i686-windows" -path '*/line*/_ZV_*.dll' | wc -l)
[ "$count" -eq "$built" ] || fail "the zip holds $count DLLs, the dist directory $built"

echo "--- the unpacked demo host"
"$here/windows_demo_test.sh" "$root/bin/gatecomp_demo.exe" "$linux_demo" "$dist" "$scratch/demo"

echo "--- a host built against the unpacked kit"
i686-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -I"$root/include" \
  "-DGATECOMP_PLATFORM_DIR=\"Z:$root/lib/gatecomp/i686-windows\"" \
  "$source/host/examples/cmake_host/cmake_host.cpp" "$root/lib/libgatecomp_host_kit.a" -static \
  -o "$scratch/kit_host.exe" || fail "building a host against the kit"
"$GATECOMP_WINE" "$scratch/kit_host.exe" | tr -d '\r' | tee "$scratch/kit_host.txt"
grep -qx ok "$scratch/kit_host.txt" || fail "the kit host"
