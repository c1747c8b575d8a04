#!/bin/sh
# Measures how the gate of a gatecomp binary responds to three signals, beside
# ffmpeg's agate filter and the LSP gate (mono) LV2 plugin, and prints one
# table per signal:
#
#   note end        1 kHz, -12 dBFS for 1 s, then -60 dBFS for 1 s: the time
#                   from the drop until the gain first falls 1 dB below its
#                   open level, and until it first reaches floor + 1 dB
#   hovering tone   440 Hz for 10 s at -50 dBFS +- 1.5 dB (0.7 Hz): crossings
#                   of the gain halfway between open and floor, the shortest
#                   time between two, and the dips (partial closes) while open;
#                   a gate that starts closed counts its first opening
#   pluck           0.5 s of silence, then a decaying 110 Hz note: peak of
#                   |out| / peak of |in| over the note's first 1 ms and 5 ms
#
# The gain is output RMS / input RMS over a sliding 1 ms window
# (gate_response.cpp, compiled here). The peers run with the same threshold
# (-50 dB), floor (-70 dB), attack (1 ms) and release (60 ms); a peer that is
# not installed is left out. Every output is compared with the input after
# moving it back by its delay ("lag", from the first non-zero sample after the
# pluck's silence, measured for every setting).
#
# usage: bench/gate_response/measure.sh GATECOMP_BINARY OUTDIR
#   EXTRA_OPTIONS="--opt value ..." is passed to every run of gatecomp.
#   The signals, every output and the analysis program are left in OUTDIR.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 GATECOMP_BINARY OUTDIR" >&2
    exit 2
fi
gatecomp=$1
out=$2
extra=${EXTRA_OPTIONS:-}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
tool="$out/gate_response"
g++ -O2 -std=c++20 -o "$tool" "$here/gate_response.cpp"
"$tool" signals "$out"
set -f  # EXTRA_OPTIONS and the settings below are split on blanks, never globbed

db() { awk -v d="$1" 'BEGIN { printf "%.9g", 10 ^ (d / 20) }'; }
threshold=$(db -50)
floor=$(db -70)

have_agate=no
if command -v ffmpeg >/dev/null 2>&1 && ffmpeg -hide_banner -h filter=agate 2>/dev/null | grep -q threshold; then
    have_agate=yes
fi
lsp_uri=http://lsp-plug.in/plugins/lv2/gate_mono
have_lsp=no
lsp_hold=
if command -v lv2apply >/dev/null 2>&1 && command -v lv2info >/dev/null 2>&1 && lv2info "$lsp_uri" >"$out/lsp-ports.txt" 2>/dev/null; then
    have_lsp=yes
    # Later versions of the plugin have a hold time; keep it at zero.
    if grep -q 'Symbol: *hold$' "$out/lsp-ports.txt"; then lsp_hold="-c hold 0"; fi
fi

# Runners: RUNNER IN OUT SETTINGS... (sh has no local variables, so the
# runners' names src and dst are theirs alone)
run_ours() {
    src=$1 dst=$2
    shift 2
    # shellcheck disable=SC2086
    "$gatecomp" process "$src" "$dst" --quiet $extra "$@"
}
run_agate() {
    ffmpeg -hide_banner -loglevel error -nostdin -y -i "$1" \
        -af "agate=threshold=$threshold:range=$floor:attack=1:release=60:ratio=9000:knee=1:detection=$3" \
        -c:a pcm_f32le "$2"
}
run_lsp() {
    src=$1 dst=$2
    shift 2
    # shellcheck disable=SC2086
    lv2apply -i "$src" -o "$dst" -c gt "$threshold" -c gr "$floor" -c at 1 -c rt 60 -c gh 0 $lsp_hold \
        "$@" "$lsp_uri" >/dev/null
}

# row TEST FLOOR_DB LABEL RUNNER SETTINGS...: runs the setting on the test's
# signal and on the pluck (for its lag), and prints the label and the figures.
n=0
row() {
    test=$1 floor_db=$2 label=$3 runner=$4
    shift 4
    n=$((n + 1))
    o="$out/$n-$test.wav"
    lag_o="$out/$n-lag.wav"
    figures=
    if ! "$runner" "$out/$test.wav" "$o" "$@" >"$out/$n.log" 2>&1 ||
        ! "$runner" "$out/pluck.wav" "$lag_o" "$@" >>"$out/$n.log" 2>&1; then
        printf '%-44s failed: %s\n' "$label" "$(head -n 1 "$out/$n.log")"
        return
    fi
    if ! lag=$("$tool" lag "$out/pluck.wav" "$lag_o" 2>&1) ||
        ! figures=$(case $test in
            note_end) "$tool" note-end "$out/$test.wav" "$o" "$floor_db" "$lag" ;;
            hovering) "$tool" hover "$out/$test.wav" "$o" "$floor_db" "$lag" ;;
            pluck) "$tool" pluck "$out/$test.wav" "$o" "$lag" ;;
            esac 2>&1); then
        printf '%-44s analysis failed: %s\n' "$label" "${figures:-$lag}"
        return
    fi
    printf '%-44s %s %5s\n' "$label" "$figures" "$lag"
}

peers() {
    test=$1
    if [ $have_agate = yes ]; then
        row "$test" -70 "agate (detection rms)" run_agate rms
        row "$test" -70 "agate detection=peak" run_agate peak
    else
        echo "(ffmpeg with agate is not installed)"
    fi
    if [ $have_lsp = yes ]; then
        row "$test" -70 "LSP gate (RMS, zone 6 dB)" run_lsp
        row "$test" -70 "LSP gate scm=0 (peak, zone 6 dB)" run_lsp -c scm 0
        row "$test" -70 "LSP gate scm=0 gz=1 (peak, zone 0 dB)" run_lsp -c scm 0 -c gz 1
    else
        echo "(lv2apply or the LSP gate plugin is not installed)"
    fi
}

# The floor of a preset, from the binary's own list.
preset_floor() {
    "$gatecomp" presets 2>/dev/null |
        awk -v p="$1" '$1 == p { on = 1; next } on && /--gate-floor/ {
            for (i = 1; i < NF; ++i) if ($i == "--gate-floor") { print $(i + 1); exit } }'
}

echo "gatecomp: $gatecomp${extra:+ (EXTRA_OPTIONS: $extra)}"
echo

echo "1. note end: 1 kHz, -12 dBFS -> -60 dBFS at t = 1.000 s (times from the drop, ms)"
printf '%-44s %8s %10s %10s %5s\n' "" "open dB" "closing" "floor+1dB" "lag"
row note_end -70 "ours --ratio 1" run_ours --ratio 1
for f in -30 -60 -90 -120; do
    row note_end "$f" "ours --ratio 1 --gate-floor $f" run_ours --ratio 1 --gate-floor "$f"
done
row note_end -70 "ours --ratio 1 --detector-release 5" run_ours --ratio 1 --detector-release 5
tight_floor=$(preset_floor tight-gate)
row note_end "${tight_floor:--90}" "ours --preset tight-gate --ratio 1" run_ours --preset tight-gate --ratio 1
peers note_end
echo

echo "2. hovering tone: 440 Hz at -50 dBFS +- 1.5 dB (0.7 Hz), 10 s"
printf '%-44s %8s %10s %6s %8s %5s\n' "" "changes" "shortest" "dips" "deepest" "lag"
printf '%-44s %8s %10s %6s %8s %5s\n' "" "" "ms" "" "dip dB" ""
row hovering -70 "ours" run_ours
for h in 3 6; do
    row hovering -70 "ours --gate-hysteresis $h" run_ours --gate-hysteresis "$h"
done
peers hovering
echo

echo "3. pluck after silence: share of the note's first peaks let through (%)"
printf '%-44s %8s %8s %5s\n' "" "1 ms" "5 ms" "lag"
row pluck -70 "ours" run_ours
row pluck -70 "ours --ratio 1" run_ours --ratio 1
peers pluck
