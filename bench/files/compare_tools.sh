#!/bin/bash
# gatecomp process beside sox's compand and ffmpeg's agate + acompressor on
# the same files, with settings as close as the tools allow (gate at -50 dBFS
# down to -70 dB, compressor at -18 dBFS, 4:1, 5 ms attack, 120 ms release):
#
#   one 10-minute mono 24-bit file (48 kHz), 24-bit out;
#   20 files of 30 s: gatecomp -j N beside sox under xargs -P N and sox in a
#   shell loop (and ffmpeg the same two ways).
#
# The tools run alternately, in a new order each repetition; the table gives
# the median wall time of each and its ratio to gatecomp's. A tool that is
# not installed is left out.
#
# usage: bench/files/compare_tools.sh [GATECOMP] [WORKDIR]
#        REPS=5 JOBS=8 (defaults) in the environment
set -euo pipefail
cd "$(dirname "$0")/../.."
GATECOMP=${1:-build/bin/gatecomp}
WORK=${2:-build-bench/files}
REPS=${REPS:-5}
JOBS=${JOBS:-8}
command -v sox >/dev/null || { echo "sox is needed to make the test files" >&2; exit 1; }
HAVE_FFMPEG=0; command -v ffmpeg >/dev/null && HAVE_FFMPEG=1

mkdir -p "$WORK/in/many"
# A guitar-like test signal: plucked notes over a noise floor, 24-bit.
if [ ! -f "$WORK/in/long.wav" ]; then
  sox -n -r 48000 -b 24 -c 1 "$WORK/in/note.wav" synth 2 pluck A2 gain -8 fade 0 2 0.5 pad 0 1
  sox -n -r 48000 -b 24 -c 1 "$WORK/in/floor.wav" synth 600 pinknoise gain -62
  sox "$WORK/in/note.wav" "$WORK/in/notes.wav" repeat 199
  sox -m "$WORK/in/notes.wav" "$WORK/in/floor.wav" -b 24 "$WORK/in/long.wav" trim 0 600
  for i in $(seq -w 1 20); do
    sox "$WORK/in/long.wav" "$WORK/in/many/take$i.wav" trim $(( (10#$i - 1) * 30 )) 30
  done
  rm -f "$WORK/in/note.wav" "$WORK/in/floor.wav" "$WORK/in/notes.wav"
fi

COMPAND="compand 0.005,0.12 6:-90,-110,-50.1,-70.1,-50,-50,-18,-18,0,-13.5 0 -90 0"
FFFILTER="agate=threshold=0.003162:range=0.000316:attack=1:release=60,acompressor=threshold=0.1259:ratio=4:attack=5:release=120"

gatecomp_one() { "$GATECOMP" process "$WORK/in/long.wav" "$WORK/out/g.wav" --quiet; }
sox_one() { sox "$WORK/in/long.wav" -b 24 "$WORK/out/s.wav" $COMPAND; }
ffmpeg_one() { ffmpeg -nostdin -v error -y -i "$WORK/in/long.wav" -af "$FFFILTER" -c:a pcm_s24le "$WORK/out/f.wav"; }
gatecomp_many() { "$GATECOMP" process "$WORK/in/many" -o "$WORK/out/g" -j "$JOBS" --quiet; }
sox_xargs() {
  find "$WORK/in/many" -name '*.wav' -print0 |
    COMPAND="$COMPAND" OUT="$WORK/out/sx" xargs -0 -P "$JOBS" -n 1 sh -c 'sox "$0" -b 24 "$OUT/${0##*/}" $COMPAND'
}
sox_loop() { for f in "$WORK"/in/many/*.wav; do sox "$f" -b 24 "$WORK/out/sl/${f##*/}" $COMPAND; done; }
ffmpeg_xargs() {
  find "$WORK/in/many" -name '*.wav' -print0 |
    FF="$FFFILTER" OUT="$WORK/out/fx" xargs -0 -P "$JOBS" -n 1 sh -c \
      'ffmpeg -nostdin -v error -y -i "$0" -af "$FF" -c:a pcm_s24le "$OUT/${0##*/}"'
}
ffmpeg_loop() {
  for f in "$WORK"/in/many/*.wav; do
    ffmpeg -nostdin -v error -y -i "$f" -af "$FFFILTER" -c:a pcm_s24le "$WORK/out/fl/${f##*/}"
  done
}

SINGLE=(gatecomp_one sox_one); MANY=(gatecomp_many sox_xargs sox_loop)
if [ $HAVE_FFMPEG = 1 ]; then SINGLE+=(ffmpeg_one); MANY+=(ffmpeg_xargs ffmpeg_loop); fi

declare -A TIMES
run_round() {  # rotates the order by the repetition number
  local rep=$1; shift
  local list=("$@") n=$# i
  for ((i = 0; i < n; i++)); do
    local t=${list[$(( (i + rep) % n ))]}
    rm -rf "$WORK/out"; mkdir -p "$WORK/out"/{g,sx,sl,fx,fl}
    local start end
    start=$(date +%s.%N); $t; end=$(date +%s.%N)
    TIMES[$t]+="$(echo "$end - $start" | bc) "
  done
}
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

for ((r = 0; r < REPS; r++)); do run_round $r "${SINGLE[@]}"; run_round $r "${MANY[@]}"; done

report() {  # base, then the others
  local base=$1; shift
  local b; b=$(median "${TIMES[$base]}")
  printf '| %-14s | %7.3f s | 1.00 |\n' "$base" "$b"
  for t in "$@"; do
    local m; m=$(median "${TIMES[$t]}")
    printf '| %-14s | %7.3f s | %.2f |\n' "$t" "$m" "$(echo "$m / $b" | bc -l)"
  done
}
echo "medians of $REPS alternating repetitions, JOBS=$JOBS, $(nproc) processors"
echo
echo "| job | median | time / gatecomp's |"
echo "|---|---|---|"
report "${SINGLE[@]}"
report "${MANY[@]}"
