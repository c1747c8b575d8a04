#!/bin/sh
# A real LV2 host (lv2apply) runs each plugin on small generated files; the
# result must equal, bit for bit, what `gatecomp process` makes of the same
# file with the same settings and the same deliverables.
# usage: apply.sh BUNDLE AUDIO_TOOL GATECOMP WORKDIR
set -e
bundle=$1
tool=$2
gatecomp=$3
work=$4
mkdir -p "$work"
bundle=$(realpath "$bundle")
export LV2_PATH=$(dirname "$bundle")

for channels in 1 2; do
    if [ $channels -eq 1 ]; then uri=urn:gatecomp:lv2:mono; else uri=urn:gatecomp:lv2:stereo; fi
    in=$work/take$channels.wav
    "$tool" make "$in" $channels float 24000
    for settings in defaults custom; do
        if [ $settings = custom ]; then
            lv2_controls="-c comp_threshold -24 -c comp_ratio 6 -c comp_knee 3 -c comp_attack 2 -c comp_release 150
                          -c gate_threshold -45 -c gate_floor -80 -c gate_open 0.5 -c gate_close 40 -c output_gain 1"
            cli_options="--threshold -24 --ratio 6 --knee 3 --attack 2 --release 150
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
