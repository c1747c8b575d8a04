#!/bin/sh
# Counts the instructions each frame loop of each deliverable executes per
# frame (256-frame blocks of the guitar take), under callgrind: everything
# executed inside the entry point divided by the frames processed, which is
# the hot loop's body on the path the signal takes plus the per-call work
# spread over the block. Writes one line per deliverable and loop:
#   SUBJECT mono|stereo f32|i16 INSTRUCTIONS_PER_FRAME
#
# usage: bench/instructions.sh BUILD_DIR PLATFORM DIST_DIR > FILE
set -e
build=$1 platform=$2 dist=$3
exe="$build/bench/gatecomp_loop_cost_$platform"
command -v valgrind >/dev/null 2>&1 || { echo "bench/instructions.sh: valgrind is missing" >&2; exit 1; }
[ -x "$exe" ] || { echo "bench/instructions.sh: no $exe" >&2; exit 1; }
blocks=16
frames=$((blocks * 256))
export exe blocks frames
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
for lib in "$dist"/line*/_ZV_*.so; do
    for loop in "mono f32" "mono i16" "stereo f32" "stereo i16"; do
        echo "$lib $loop"
    done
done | xargs -P "$jobs" -L 1 sh -c '
    lib=$1 channels=$2 format=$3
    entry=GuitarGateCompMproc
    [ "$channels" = stereo ] && entry=GuitarGateCompSproc
    count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect=$entry \
        "$exe" "$lib" "$channels" "$format" "$blocks" 2>&1 | sed -n "s/.*Collected : \([0-9]*\).*/\1/p")
    name=$(echo "$lib" | sed "s|.*/\(line[0-9]\)/_ZV_\(.*\)\.so|\1_\2|")
    awk -v n="$name" -v c="$channels" -v f="$format" -v i="$count" -v fr="$frames" \
        "BEGIN { if (i > 0) printf \"%s %s %s %.1f\\n\", n, c, f, i / fr }"
' sh
