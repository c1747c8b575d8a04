#!/bin/sh
# Counts the instructions per frame of the frame loops on ARM Linux (aarch64,
# armhf) and, for comparison, on x86_64, by running the cost driver
# (bench/arm_loop_driver.cpp) under qemu-user with the counting plugin
# (bench/qemu_insn_count.c): once over N blocks of 256 frames of the guitar
# take and once over 2N; the difference divided by N x 256 frames is the
# loop's instructions per frame, with start-up (the take, the settings) and
# exit left out. N is one pass over the take, so every case counts the whole
# take once.
#
# Subjects: `build`, release line 3 GENERIC_MULTI_CORE through its entry
# points (compiled in on ARM, the deliverable on x86_64); `unchecked`, ARM
# only, the same build without the NaN fix-ups of the ARM forms, whose
# difference to `build` is what the fix-ups cost; `plugin`, the host kit's
# plugin processor at its default settings over that build (the richer
# chain), float only. Prints one line per case:
#   PLATFORM SUBJECT mono|stereo f32|i16 INSTRUCTIONS_PER_FRAME
# then the fix-ups' share, and each ARM loop's share of one core of a 1.5 GHz
# Cortex-A53 and Cortex-A72 at 48 kHz for the instructions per cycle given
# (see BENCHMARKS.md for why those).
#
# usage: bench/arm_cost.sh BUILD_DIR              the whole table
#        bench/arm_cost.sh --check BUILD_DIR PLATFORM
#                                                 a short count (2 and 4 blocks
#                                                 of the stereo loop), as the
#                                                 test suite runs it
# BUILD_DIR is the main build (cmake -S . -B BUILD_DIR), which builds the
# plugin, the x86_64 driver and, in BUILD_DIR/<platform>, the ARM drivers.
set -e
mode=table
case $1 in
    --check) mode=check; build=$2; check=$3 ;;
    --case) mode=case; build=$2; shift 2 ;;  # one case, in a process of its own (below)
    *) build=$1 ;;
esac
[ -n "$build" ] || { echo "usage: bench/arm_cost.sh [--check] BUILD_DIR [PLATFORM]" >&2; exit 2; }
plugin=$build/arm-cost/libgatecomp_qemu_insn_count.so
[ -f "$plugin" ] || { echo "bench/arm_cost.sh: no $plugin (build the main build first)" >&2; exit 1; }

# How to run a platform's driver: sets qemu (the program), sysroot (its -L
# runtime) and exe (the driver).
runner() {
    case $1 in
        aarch64-linux) qemu=qemu-aarch64 sysroot=/usr/aarch64-linux-gnu
            exe=$build/aarch64-linux/gatecomp_arm_loop_driver_aarch64-linux ;;
        armhf-linux) qemu=qemu-arm sysroot=/usr/arm-linux-gnueabihf
            exe=$build/armhf-linux/gatecomp_arm_loop_driver_armhf-linux ;;
        x86_64-linux) qemu=qemu-x86_64 sysroot=/
            exe=$build/arm-cost/gatecomp_arm_loop_driver_x86_64-linux ;;
        *) return 1 ;;
    esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# The instructions the driver executes over BLOCKS blocks of one case.
count() {
    platform=$1 subject=$2 channels=$3 format=$4 blocks=$5
    runner "$platform"
    log=$work/$platform-$subject-$channels-$format-$blocks.log
    [ -x "$exe" ] || { echo "bench/arm_cost.sh: no $exe" >&2; return 1; }
    "$qemu" -d plugin -D "$log" -plugin "$plugin" -L "$sysroot" "$exe" "$subject" "$channels" "$format" "$blocks" \
        >/dev/null
    sed -n 's/^insns \([0-9][0-9]*\)$/\1/p' "$log"
}

# Instructions per frame of one case: the count over 2N blocks less that over N.
per_frame() {
    platform=$1 subject=$2 channels=$3 format=$4 blocks=$5
    one=$(count "$platform" "$subject" "$channels" "$format" "$blocks")
    two=$(count "$platform" "$subject" "$channels" "$format" $((2 * blocks)))
    if [ -z "$one" ] || [ -z "$two" ]; then
        echo "bench/arm_cost.sh: the plugin gave no count for $*" >&2
        return 1
    fi
    awk -v p="$platform" -v s="$subject" -v c="$channels" -v f="$format" -v a="$one" -v b="$two" -v n="$blocks" \
        'BEGIN { printf "%s %s %s %s %.1f\n", p, s, c, f, (b - a) / (n * 256) }'
}

if [ "$mode" = case ]; then
    per_frame "$@" 256  # the take's 65536 frames
    exit
fi

if [ "$mode" = check ]; then
    runner "$check" || { echo "bench/arm_cost.sh: no platform $check" >&2; exit 2; }
    line=$(per_frame "$check" build stereo f32 2)
    echo "$line"
    # The stereo loop takes over a hundred instructions a frame on every
    # platform (some 30 translation blocks) and never thousands: outside
    # that, the count is broken, not the loop slow.
    echo "$line" | awk '{ exit !($5 > 60 && $5 < 1000) }'
    exit
fi

cases=$work/cases
for platform in aarch64-linux armhf-linux x86_64-linux; do
    runner "$platform"
    if ! command -v "$qemu" >/dev/null 2>&1 || [ ! -x "$exe" ]; then
        echo "bench/arm_cost.sh: $platform left out (no $qemu or no $exe)" >&2
        continue
    fi
    subjects="build plugin"
    [ "$platform" != x86_64-linux ] && subjects="build unchecked plugin"
    for subject in $subjects; do
        for loop in "mono f32" "mono i16" "stereo f32" "stereo i16"; do
            [ "$subject" = plugin ] && [ "${loop#* }" = i16 ] && continue
            echo "$platform $subject $loop"
        done
    done
done >"$cases"

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
results=$work/results
# The cases side by side, each by the script run again with --case.
xargs -P "$jobs" -L 1 sh "$0" --case "$build" <"$cases" >"$results" 2>"$work/errors" || {
    cat "$work/errors" >&2
    exit 1
}
sort "$results"

# The fix-ups' share, and the ARM loops' share of a core.
sort "$results" | awk '
    {
        cases[++m] = $1 " " $2 " " $3 " " $4
        ipf[cases[m]] = $5
        if ($2 == "build") loops[++n] = $1 " " $3 " " $4
    }
    END {
        print ""
        print "NaN fix-ups (build - unchecked): instructions per frame, share of the build'"'"'s"
        for (i = 1; i <= n; ++i) {
            split(loops[i], f, " ")
            b = ipf[f[1] " build " f[2] " " f[3]]; u = ipf[f[1] " unchecked " f[2] " " f[3]]
            if (u != "") printf "%s %s %s %.1f %.1f%%\n", f[1], f[2], f[3], b - u, 100 * (b - u) / b
        }
        print ""
        print "Share of one 1.5 GHz core at 48 kHz: instructions per frame x 48000 / (1.5e9 x IPC)"
        print "platform subject channels format A53@0.6 A53@1.0 A72@1.5 A72@2.0"
        for (i = 1; i <= m; ++i) {
            split(cases[i], f, " ")
            if (f[1] == "x86_64-linux" || f[2] == "unchecked") continue
            load = ipf[cases[i]] * 48000 / 1.5e9
            printf "%s %.2f%% %.2f%% %.2f%% %.2f%%\n", cases[i], 100 * load / 0.6, 100 * load / 1.0, 100 * load / 1.5, 100 * load / 2.0
        }
    }'
