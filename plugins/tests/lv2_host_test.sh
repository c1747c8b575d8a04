#!/bin/sh
# The LV2 plugins of a bundle built for another platform (ARM Linux, run
# under qemu-user) in our LV2 host (lv2_host.cpp): the bundle's description
# and presets are the x86_64 bundle's, byte for byte, and each plugin's
# output equals `gatecomp process` (the x86_64 tool over the x86_64 bundle's
# deliverables) bit for bit: at the defaults (the LV2 gate detector's is
# shared), at custom settings of the library's controls, at non-neutral
# settings of the richer chain (hysteresis, hold, both key filters, the peak
# detector, make-up, mix, and a lookahead whose latency the plugin reports and
# the host compensates), keyed through the side-chain inputs from a shorter
# file (for the pair also a one-channel key), with each preset of the bundle,
# and bypassed.
# usage: lv2_host_test.sh HOST BUNDLE AUDIO_TOOL GATECOMP X86_64_BUNDLE WORKDIR
#   HOST may be a command with arguments ("qemu-aarch64 -L /usr/aarch64-linux-gnu lv2_host").
set -e
host=$1
bundle=$(realpath "$2")
tool=$3
gatecomp=$4
reference=$(realpath "$5")
work=$6
mkdir -p "$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for file in manifest.ttl gatecomp.ttl presets.ttl; do
    cmp -s "$bundle/$file" "$reference/$file" || fail "$file differs from the x86_64 bundle's"
done

presets=$("$gatecomp" presets | awk '/^[^ ]/ { print $1 }')
[ -n "$presets" ] || fail "gatecomp presets lists none"

# CASE NAME|HOST OPTIONS|TOOL OPTIONS: the plugin's output and the tool's, compared.
compare() {
    name=${1%%|*}
    rest=${1#*|}
    host_options=${rest%%|*}
    cli_options=${rest#*|}
    rm -f "$work/lv2.wav" "$work/cli.wav"
    # shellcheck disable=SC2086
    $host "$bundle" "urn:gatecomp:lv2:$variant" --in "$work/take-$variant.wav" --out "$work/lv2.wav" $host_options \
        > "$work/host.log" 2>&1 || { fail "$variant, $name: the host failed: $(cat "$work/host.log")"; return; }
    # shellcheck disable=SC2086
    "$gatecomp" process "$work/take-$variant.wav" "$work/cli.wav" --dist "$reference/deliverables" $cli_options \
        > /dev/null 2>&1 || { fail "$variant, $name: gatecomp process $cli_options"; return; }
    "$tool" same "$work/lv2.wav" "$work/cli.wav" > "$work/same.log" 2>&1 ||
        fail "$variant, $name: not the output of gatecomp process: $(cat "$work/same.log")"
}

# (One line each: they go into the cases below.)
rich_sets="--set gate_hysteresis=6 --set gate_hold=20 --set key_high_pass_on=1 --set key_high_pass=150"
rich_sets="$rich_sets --set key_low_pass_on=1 --set key_low_pass=3000 --set gate_detector=1 --set make_up=2.5 --set mix=90"
rich_cli="--gate-hysteresis 6 --gate-hold 20 --key-high-pass 150 --key-low-pass 3000 --gate-detector peak"
rich_cli="$rich_cli --make-up 2.5 --mix 90"
for variant in mono stereo; do
    if [ $variant = mono ]; then channels=1 key_widths=1; else channels=2 key_widths="2 1"; fi
    "$tool" make "$work/take-$variant.wav" $channels float 24000
    while IFS= read -r case; do
        [ -n "$case" ] && compare "$case"
    done <<CASES
defaults||--gate-detector shared
defaults, 64-frame blocks|--block 64|--block 64 --gate-detector shared
custom settings|--set comp_threshold=-24 --set comp_ratio=6 --set comp_knee=3 --set comp_attack=2 --set comp_release=150 --set detector_attack=1.5 --set detector_release=80 --set gate_threshold=-45 --set gate_floor=-80 --set gate_open=0.5 --set gate_close=40 --set output_gain=1|--threshold -24 --ratio 6 --knee 3 --attack 2 --release 150 --detector-attack 1.5 --detector-release 80 --gate-threshold -45 --gate-floor -80 --gate-open 0.5 --gate-close 40 --output-gain 6 --gate-detector shared
the richer chain's controls|$rich_sets|$rich_cli
the richer chain's controls and a 2 ms lookahead|$rich_sets --set lookahead=2 --compensate|$rich_cli --lookahead 2
bypassed|--set enabled=0|--bypass --gate-detector shared
CASES
    for width in $key_widths; do
        "$tool" make "$work/key$width.wav" "$width" float 9000
        compare "keyed from a $width-channel file|--key $work/key$width.wav --set key_external=1 $rich_sets|--key $work/key$width.wav $rich_cli"
    done
    for preset in $presets; do
        compare "preset $preset|--preset urn:gatecomp:lv2:$variant:preset:$preset|--preset $preset"
    done
    # The latency port: the lookahead's frames at the take's rate.
    $host "$bundle" "urn:gatecomp:lv2:$variant" --in "$work/take-$variant.wav" --set lookahead=2 --latency \
        > "$work/latency.out" 2> /dev/null || fail "$variant latency: the host failed"
    grep -q '^latency 96 frames$' "$work/latency.out" || fail "$variant, a 2 ms lookahead: $(cat "$work/latency.out")"
done

[ $failed -eq 0 ] || exit 1
echo "LV2 plugins in our LV2 host: the x86_64 bundle's description, bit-identical to gatecomp process"
