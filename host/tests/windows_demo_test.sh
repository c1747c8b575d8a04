#!/bin/sh
# The demo host on Windows, run under Wine, picks the DLL for this processor
# and processes its generated take; the take and the output must equal, bit
# for bit, those of the i386-linux demo host running the same build.
#
# usage: windows_demo_test.sh WINDOWS_DEMO LINUX_DEMO DIST SCRATCH [DIRECTORY]
#   DIRECTORY is passed to the Windows demo (a Wine path); without it the
#   demo finds the DLLs from its own place in the kit.
# Wine, its prefix and its settings come from the environment (GATECOMP_WINE,
# WINEPREFIX, ...).
set -eu
windows_demo=$1 linux_demo=$2 dist=$3 scratch=$4
shift 4
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
"$GATECOMP_WINE" "$windows_demo" --take "Z:$scratch/take-windows.raw" --output "Z:$scratch/out-windows.raw" "$@" \
  > "$scratch/windows.txt" || fail "the Windows demo exited with $?"
tr -d '\r' < "$scratch/windows.txt" > "$scratch/windows-lf.txt"
cat "$scratch/windows-lf.txt"

# "deliverable Z:/.../line3\_ZV_PENTIUM4.dll": the build it picked.
picked=$(sed -n 's/^deliverable .*\(line[1-3]\)[\\/]_ZV_\([A-Z0-9_]*\)\.dll$/\1\/_ZV_\2/p' "$scratch/windows-lf.txt")
[ -n "$picked" ] || fail "the Windows demo names no deliverable it loaded"
echo "Windows picked $picked"

"$linux_demo" --take "$scratch/take-linux.raw" --output "$scratch/out-linux.raw" "$dist/i386-linux/$picked.so" \
  > "$scratch/linux.txt" || fail "the i386-linux demo exited with $?"

size=$(wc -c < "$scratch/out-windows.raw")
[ "$size" -ge 576000 ] || fail "the Windows output has $size bytes, less than 3 s of 48 kHz float samples"
cmp "$scratch/take-windows.raw" "$scratch/take-linux.raw" || fail "the demos generated different takes"
cmp "$scratch/out-windows.raw" "$scratch/out-linux.raw" || fail "the outputs differ"
# The meter table too, line by line after the deliverable's name.
tail -n +2 "$scratch/windows-lf.txt" > "$scratch/windows-meters.txt"
tail -n +2 "$scratch/linux.txt" > "$scratch/linux-meters.txt"
diff "$scratch/windows-meters.txt" "$scratch/linux-meters.txt" || fail "the meter tables differ"
echo "take, output and meters equal those of i386-linux $picked.so"
