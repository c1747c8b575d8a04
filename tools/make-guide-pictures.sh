#!/bin/sh
# Makes the pictures of the guitarist's guide (docs/guide.md) from the real
# tool and the real plugin: before/after plots of the demo's guitar take
# (`gatecomp demo`, `gatecomp process --plot`) and screenshots of the mono
# CLAP plugin's editor at the guide's settings (tools/editor-screenshot.sh,
# on a display server of its own). Run it again after changing the
# processing, the plot or the editor, and commit the pictures it writes.
#
#   tools/make-guide-pictures.sh [BUILD_DIR] [OUT_DIR]
#
# BUILD_DIR: a build with the tests (default build); OUT_DIR: where the
# pictures go (default docs/pictures). Needs sox (the hum and the amp's
# noise added to the take), Xvfb, xdotool and imagemagick.
#
# The pictures, in the guide's order:
#   editor-rhythm-gate.png       the editor at the rhythm-gate preset, a struck note dying away
#   plot-tight-gate.png          the take through the tight-gate preset
#   plot-clean-compressor.png    the take through the clean-compressor preset
#   plot-hum-key-high-pass.png   the take with mains hum added, the key high-pass at 150 Hz
#   plot-keyed-from-di.png       a noisy amp track keyed from its clean DI (--key)
#   plot-parallel.png            heavy compression mixed 50 % with the dry take
#   editor-clean-compressor.png  the editor at the clean-compressor preset, a steady note
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
out=${2:-$root/docs/pictures}
tool=$build/bin/gatecomp
[ -x "$tool" ] || { echo "make-guide-pictures: no $tool (build first)"; exit 1; }
command -v sox > /dev/null || { echo "make-guide-pictures: needs sox"; exit 1; }
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The take: 10 s of guitar with a hum-and-hiss floor near -56 dBFS.
"$tool" demo "$work/demo.wav" --plot "$work/demo.png" --quiet
take=$work/take.wav
mv "$work/demo-input.wav" "$take"
plot() {  # picture input output [options]
    name=$1 in=$2 result=$3
    shift 3
    "$tool" process "$in" "$work/$result" --quiet --plot "$out/$name.png" "$@"
    echo "wrote $out/$name.png"
}

plot plot-tight-gate "$take" take-tight-gate.wav --preset tight-gate
plot plot-clean-compressor "$take" take-clean.wav --preset clean-compressor
# Mains hum at -42 dBFS over everything: above the gate's threshold, so
# only a key that does not hear it lets the gate close.
sox -V1 -n -r 48000 -c 1 -b 32 -e float "$work/hum.wav" synth 10 sine 60 vol 0.008
sox -V1 -m -v 1 "$take" -v 1 "$work/hum.wav" "$work/hum-take.wav"
plot plot-hum-key-high-pass "$work/hum-take.wav" hum-take-gated.wav --key-high-pass 150
# The amp track: the take with the amp's hiss at -36 dBFS over it; the DI
# track: the take as it was played, with its own quiet floor.
sox -V1 -n -r 48000 -c 1 -b 32 -e float "$work/hiss.wav" synth 10 pinknoise vol 0.016
sox -V1 -m -v 1 "$take" -v 1 "$work/hiss.wav" "$work/amp.wav"
cp "$take" "$work/di.wav"
plot plot-keyed-from-di "$work/amp.wav" amp-gated.wav --key "$work/di.wav"
plot plot-parallel "$take" take-parallel.wav --threshold -40 --ratio 10 --attack 1 --make-up 6 --mix 50

shot() {  # name [editor-screenshot options]
    name=$1
    shift
    "$root/tools/editor-screenshot.sh" "$build" "$out/$name.png" "$@" > "$work/$name.log" ||
        { cat "$work/$name.log"; exit 1; }
    echo "wrote $out/$name.png"
}
shot editor-rhythm-gate --preset rhythm-gate
shot editor-clean-compressor --steady --preset clean-compressor
