#!/bin/sh
# Example plots of `gatecomp process --plot` on a short and a long file: the
# demo's 10-second take, and an hour made of it (its first half as it is,
# the second 12 dB quieter, so that the compressor has less to do there), each
# with the default settings and with the richer chain's settings moved
# (hysteresis, hold, key filter, make-up, mix, lookahead).
#
#   tools/plot-examples.sh [TOOL] [DIR]
#
# TOOL is the gatecomp program (build/bin/gatecomp by default), DIR where the
# files go (plot-examples/ by default). Needs sox to join the hour; the hour
# is kept as 16-bit FLAC (about 100 MB), its output too.
set -eu

tool=${1:-build/bin/gatecomp}
dir=${2:-plot-examples}
command -v sox >/dev/null || { echo "plot-examples.sh: needs sox to make the hour-long take" >&2; exit 1; }
mkdir -p "$dir"

# The 10-second take (and its plot with the defaults).
"$tool" demo "$dir/take.wav" --plot "$dir/10s-defaults.png" --quiet
"$tool" process "$dir/take-input.wav" "$dir/take-moved.wav" --quiet --plot "$dir/10s-moved.png" \
    --gate-hysteresis 6 --gate-hold 100 --key-high-pass 150 --make-up 6 --mix 50 --lookahead 2

# The hour: 180 copies of the take, then 180 copies 12 dB quieter.
if [ ! -f "$dir/hour.flac" ]; then
    sox -V1 "$dir/take-input.wav" -b 16 "$dir/.loud.wav" repeat 179
    sox -V1 "$dir/take-input.wav" -b 16 "$dir/.quiet.wav" gain -12 repeat 179
    sox -V1 "$dir/.loud.wav" "$dir/.quiet.wav" "$dir/hour.flac"
    rm -f "$dir/.loud.wav" "$dir/.quiet.wav"
fi
"$tool" process "$dir/hour.flac" "$dir/hour-out.flac" --quiet --plot "$dir/60min-defaults.png"
"$tool" process "$dir/hour.flac" "$dir/hour-out.flac" --quiet --plot "$dir/60min-moved.png" \
    --gate-hysteresis 6 --gate-hold 100 --key-high-pass 150 --make-up 6 --mix 50 --lookahead 2
# A minute of the hour, where each column holds a few blocks again.
"$tool" process "$dir/hour.flac" "$dir/hour-out.flac" --quiet --plot "$dir/60min-part.png" --plot-range 1790:1810

echo "plots in $dir: 10s-defaults.png 10s-moved.png 60min-defaults.png 60min-moved.png 60min-part.png"
