#!/bin/sh
# A real LV2 host (lv2apply) runs each plugin on small generated files; the
# result must equal, bit for bit, what `gatecomp process` makes of the same
# file with the same settings and the same deliverables. Each preset of the
# bundle, given to lv2apply as the control values its preset file holds,
# must equal `gatecomp process --preset NAME`.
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

for channels in 1 2; do
    if [ $channels -eq 1 ]; then uri=urn:gatecomp:lv2:mono; else uri=urn:gatecomp:lv2:stereo; fi
    in=$work/take$channels.wav
    "$tool" make "$in" $channels float 24000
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
        lv2apply -i "$in" -o "$work/lv2.wav" $lv2_controls $uri
        # shellcheck disable=SC2086
        "$gatecomp" process "$in" "$work/cli.wav" --dist "$bundle/deliverables" $cli_options > /dev/null
        echo "$uri, $settings settings:"
        "$tool" same "$work/lv2.wav" "$work/cli.wav"
    done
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
        lv2apply -i "$in" -o "$work/lv2.wav" $controls urn:gatecomp:lv2:$plugin
        "$gatecomp" process "$in" "$work/cli.wav" --dist "$bundle/deliverables" --preset "$preset" > /dev/null
        echo "urn:gatecomp:lv2:$plugin, preset $preset:"
        "$tool" same "$work/lv2.wav" "$work/cli.wav"
    done
done
