#!/bin/sh
# The ARM gatecomp tool, run under qemu-user, against the x86_64 tool: on the
# demo's guitar take (mono, at 16 bits, and as a linked pair), at the
# defaults, with the library preset and with every step of the richer chain
# set away from neutral, written as float and as 16-bit, both tools write the
# same samples bit for bit and the same summary (the line naming the build
# aside). Then what only the ARM tool does: its compiled-in builds pass
# selftest against the x86_64 deliverables' digests, `builds` shows them, and
# the options that name deliverable files are refused as usage errors.
#
# usage: tool_test.sh "ARM_TOOL" X86_TOOL AUDIO_TOOL WORK_DIR
#   ARM_TOOL: the ARM tool after the command that runs it
#             ("qemu-aarch64 -L / build/aarch64-linux/bin/gatecomp")
#   AUDIO_TOOL: the plugin tests' audio_tool (join, same)
set -eu
[ $# -eq 4 ] || { echo "usage: tool_test.sh \"ARM_TOOL\" X86_TOOL AUDIO_TOOL WORK_DIR" >&2; exit 2; }
arm=$1 x86=$2 audio=$3 work=$4
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

rm -rf "$work"
mkdir -p "$work/arm" "$work/x86"
cd "$work"

# The take, written by the demo as take-input.wav; at 16 bits (through the
# library's 16-bit path when read back); and beside the demo's output as the
# two channels of a linked pair.
"$x86" demo take.wav --quiet
"$x86" process take-input.wav take16.wav --bypass --bits 16 --quiet
"$audio" join take-input.wav take.wav pair.wav > /dev/null

rich="--threshold -30 --ratio 8 --knee 12 --attack 2 --release 200 --detector-release 80 --gate-threshold -45
      --gate-floor -60 --gate-close 40 --gate-hysteresis 6 --gate-hold 50 --key-high-pass 150 --key-low-pass 3000
      --make-up 4 --mix 80 --lookahead 2"

same_run() {  # NAME INPUT OPTIONS...
    name=$1 input=$2
    shift 2
    for tool in arm x86; do
        eval "run=\$$tool"
        (cd "$tool" && $run process "../$input" "$name.wav" --no-progress "$@" > "$name.txt" 2> "$name.err") ||
            { fail "$name: the $tool tool failed: $(cat "$tool/$name.err")"; return 0; }
    done
    "$audio" same "arm/$name.wav" "x86/$name.wav" > /dev/null || { fail "$name: the outputs differ"; return 0; }
    for tool in arm x86; do
        grep -v '^  deliverable ' "$tool/$name.txt" > "$tool/$name.summary"
    done
    cmp -s arm/"$name.summary" x86/"$name.summary" ||
        fail "$name: the summaries differ: $(diff arm/"$name.summary" x86/"$name.summary")"
    cmp -s arm/"$name.err" x86/"$name.err" || fail "$name: the warnings differ: $(diff arm/"$name.err" x86/"$name.err")"
    echo "same: $name"
}

# name              input           options
same_run defaults      take-input.wav
same_run defaults-16   take-input.wav --bits 16
same_run library       take-input.wav --preset library
same_run library-16    take16.wav     --preset library
same_run library-wrap  take16.wav     --preset library --output-gain 12 --block 100
same_run library-exact take16.wav     --preset library --output-gain 12 --wrap-16-bit
same_run library-p4    take-input.wav --preset library --build 3/PENTIUM4 --bits 16 --no-dither
# shellcheck disable=SC2086
{
    same_run rich          take-input.wav $rich
    same_run rich-16       take-input.wav $rich --bits 16 --output-gain 6
    same_run rich-16-in    take16.wav     $rich
    same_run pair-rich     pair.wav       $rich --gate-detector shared --bits 16
}
same_run pair-library  pair.wav       --preset library --block 64

# The summary names the compiled-in build.
grep -q '^  deliverable    line3/GENERIC_MULTI_CORE (compiled into gatecomp)$' arm/defaults.txt ||
    fail "the summary names another build: $(grep deliverable arm/defaults.txt)"
grep -q '^  deliverable    line3/PENTIUM4 (compiled into gatecomp)$' arm/library-p4.txt ||
    fail "--build 3/PENTIUM4 ran another build: $(grep deliverable arm/library-p4.txt)"

# A plot, drawn with the target's cairo: a PNG of the plot's size.
(cd arm && $arm process ../take-input.wav plotted.wav --quiet --plot plotted.png) || fail "the plot run failed"
[ "$(od -An -tx1 -j12 -N12 arm/plotted.png 2> /dev/null | tr -d ' \n')" = 49484452000005dc00000384 ] ||
    fail "the plot is no 1500 x 900 PNG"

# The compiled-in builds against the x86_64 deliverables' digests.
$arm selftest > selftest.txt || { cat selftest.txt; fail "selftest failed"; }
grep -q '^builds compiled into gatecomp for [a-z0-9]*-linux$' selftest.txt || fail "selftest names no compiled-in builds"
grep -q '^  line3/GENERIC_MULTI_CORE pc53: matches' selftest.txt || fail "selftest did not match GENERIC_MULTI_CORE"
grep -q '^  line3/PENTIUM4 pc53: matches' selftest.txt || fail "selftest did not match PENTIUM4"
grep -q '^2 matched, 0 differed$' selftest.txt || fail "selftest: $(tail -1 selftest.txt)"
$arm builds > builds.txt || fail "builds failed"
grep -q '^  3     GENERIC_MULTI_CORE  SSE2        SSE2 and DAZ   runs  (default)$' builds.txt ||
    fail "builds shows another default: $(cat builds.txt)"
[ "$(grep -c 'not compiled in$' builds.txt)" -eq "$(($(grep -c '^  [123]  ' builds.txt) - 2))" ] ||
    fail "builds shows other builds than the two compiled in: $(cat builds.txt)"

# Options that name deliverable files: usage errors that say why.
refused() {  # EXPECTED_TEXT OPTIONS...
    expected=$1
    shift
    status=0
    $arm process take-input.wav refused.wav "$@" > refused.out 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "$*: exit status $status, not 2"
    grep -q "$expected" refused.out || fail "$*: $(cat refused.out)"
    [ ! -e refused.wav ] || fail "$*: wrote an output"
}
refused "loads no deliverable files" --library /usr/lib/gatecomp/x86_64-linux/line3/_ZV_PENTIUM4.so
refused "loads no deliverable files" --dist /usr/lib/gatecomp
refused "line1/K6 is not compiled into gatecomp for" --build 1/K6
refused "not a build" --build 3/NOSUCH
status=0
$arm selftest --dist /usr/lib/gatecomp > refused.out 2>&1 || status=$?
[ "$status" -eq 2 ] && grep -q "loads no deliverable files" refused.out || fail "selftest --dist: $(cat refused.out)"

[ $failed -eq 0 ] || exit 1
echo "the ARM tool writes the x86_64 tool's samples"
