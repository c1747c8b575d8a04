#!/bin/sh
# A real LV2 host (lv2apply) runs each plugin on small generated files; the
# result must equal, bit for bit, what `gatecomp process` makes of the same
# file with the same settings and the same deliverables. Each preset of the
# bundle, given to lv2apply as the control values its preset file holds,
# must equal `gatecomp process --preset NAME`. The side-chain inputs come
# last: lv2apply maps a file's channels onto every audio input, so the
# stereo plugin reads a file of four (the input, then the key); keyed from a
# second file, the plugin must equal `gatecomp process --key FILE`.
# usage: apply.sh BUNDLE AUDIO_TOOL GATECOMP WORKDIR
set -e
bundle=$1
tool=$2
gatecomp=$3
work=$4
mkdir -p "$work"
bundle=$(realpath "$bundle")
export LV2_PATH=$(dirname "$bundle")
. "$(dirname "$0")/preset_values.sh"

# The LV2 plugins' gate detector defaults to shared, not to the tool's peak:
# a host fills a control port a session of release 1.1 holds no value for
# with its default, so the default is the value such a session stands for.
# Settings that leave it alone are the tool's with --gate-detector shared.
lv2_defaults="--gate-detector shared"
for channels in 1 2; do
    if [ $channels -eq 1 ]; then uri=urn:gatecomp:lv2:mono; else uri=urn:gatecomp:lv2:stereo; fi
    in=$work/take$channels.wav
    "$tool" make "$in" $channels float 24000
    # What lv2apply reads: the input, then the key inputs (the stereo plugin
    # has two; for the mono one lv2apply gives its one channel to both).
    key=$work/key$channels.wav
    "$tool" make "$key" $channels float 9000
    lv2in=$in
    if [ $channels -eq 2 ]; then lv2in=$work/take2-key.wav; "$tool" join "$in" "$in" "$lv2in"; fi
    for settings in defaults custom; do
        if [ $settings = custom ]; then
            lv2_controls="-c comp_threshold -24 -c comp_ratio 6 -c comp_knee 3 -c comp_attack 2 -c comp_release 150
                          -c detector_attack 1.5 -c detector_release 80
                          -c gate_threshold -45 -c gate_floor -80 -c gate_open 0.5 -c gate_close 40 -c output_gain 1"
            cli_options="--threshold -24 --ratio 6 --knee 3 --attack 2 --release 150
                         --detector-attack 1.5 --detector-release 80
                         --gate-threshold -45 --gate-floor -80 --gate-open 0.5 --gate-close 40 --output-gain 6"
        else
            lv2_controls=
            cli_options=
        fi
        rm -f "$work/lv2.wav" "$work/cli.wav"
        # shellcheck disable=SC2086
        lv2apply -i "$lv2in" -o "$work/lv2.wav" $lv2_controls $uri
        # shellcheck disable=SC2086
        "$gatecomp" process "$in" "$work/cli.wav" --dist "$bundle/deliverables" $lv2_defaults $cli_options > /dev/null
        echo "$uri, $settings settings:"
        "$tool" same "$work/lv2.wav" "$work/cli.wav"
    done
    # Keyed from a shorter file, with the richer chain's controls.
    "$tool" join "$in" "$key" "$work/keyed.wav"
    rm -f "$work/lv2.wav" "$work/cli.wav"
    lv2apply -i "$work/keyed.wav" -o "$work/lv2.wav" -c key_external 1 -c gate_hysteresis 6 -c gate_hold 20 \
        -c key_high_pass_on 1 -c key_high_pass 150 -c make_up 2.5 -c mix 90 $uri
    # shellcheck disable=SC2086
    "$gatecomp" process "$in" "$work/cli.wav" --dist "$bundle/deliverables" $lv2_defaults --key "$key" --gate-hysteresis 6 \
        --gate-hold 20 --key-high-pass 150 --make-up 2.5 --mix 90 > /dev/null
    echo "$uri, keyed from $key:"
    "$tool" same "$work/lv2.wav" "$work/cli.wav"
done

# The presets: the same names in the tool and in the bundle.
presets=$("$gatecomp" presets | awk '/^[^ ]/ { print $1 }')
[ -n "$presets" ] || { echo "FAIL: gatecomp presets lists none"; exit 1; }
for plugin in mono stereo; do
    in_bundle=$(preset_names "$bundle/presets.ttl" urn:gatecomp:lv2:$plugin | sort)
    if [ "$in_bundle" != "$(echo "$presets" | sort)" ]; then
        echo "FAIL: $plugin presets in the bundle: $in_bundle; in the tool: $presets"
        exit 1
    fi
done

for channels in 1 2; do
    if [ $channels -eq 1 ]; then plugin=mono; else plugin=stereo; fi
    in=$work/take$channels.wav
    for preset in $presets; do
        controls=$(preset_values "$bundle/presets.ttl" "urn:gatecomp:lv2:$plugin:preset:$preset" |
                   while read -r symbol value; do printf -- '-c %s %s ' "$symbol" "$value"; done)
        [ -n "$controls" ] || { echo "FAIL: no control values for $plugin preset $preset"; exit 1; }
        rm -f "$work/lv2.wav" "$work/cli.wav"
        # shellcheck disable=SC2086
        lv2in=$in
        if [ $channels -eq 2 ]; then lv2in=$work/take2-key.wav; fi
        lv2apply -i "$lv2in" -o "$work/lv2.wav" $controls urn:gatecomp:lv2:$plugin
        "$gatecomp" process "$in" "$work/cli.wav" --dist "$bundle/deliverables" --preset "$preset" > /dev/null
        echo "urn:gatecomp:lv2:$plugin, preset $preset:"
        "$tool" same "$work/lv2.wav" "$work/cli.wav"
    done
done
