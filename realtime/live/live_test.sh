#!/bin/sh
# Each LV2 plugin live in jalv on a JACK server with the dummy backend (no
# sound hardware, no real-time scheduling): our JACK client plays a take into
# the plugin and records its output, which must equal, bit for bit, what
# `gatecomp process` makes of the same take with the same settings and
# deliverables, at zero latency.
#
# The take starts with a tenth of a second of silence. jalv runs the plugin from
# its activation on, so the plugin hears an unknown number of silent periods
# before the take arrives; silence leaves the processing at rest, so the
# plugin and the tool meet the sound in the same state. The comparison skips
# the lead-in. The recording is aligned by the latency measured on the signal
# (gatecomp_jack_take: first sample above 2^-60 in the take and in the
# recording, in JACK frame time).
#
# A run in which the server reports an xrun proves nothing and is repeated, up
# to three runs; the test fails only if no run is clean. Where a 64-frame
# period gives three runs with xruns, the server restarts with 256 frames and
# says so.
#
# usage: live_test.sh BUNDLE JACK_TAKE AUDIO_TOOL GATECOMP WORKDIR
set -u
bundle=$(realpath "$1")
take_tool=$2
audio_tool=$3
gatecomp=$4
work=$5
mkdir -p "$work"
work=$(realpath "$work")

LV2_PATH=$(dirname "$bundle")
export LV2_PATH
export JACK_DEFAULT_SERVER="gatecomp-live-$$"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1
rate=48000
lead_in=4800
jalv_starts=0

server_pid=
jalv_pid=
stop() {  # stop PID: ends one process this script started
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
cleanup() {
    stop "$jalv_pid"
    stop "$server_pid"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAILED: $*"
    for log in "$work/jalv.log" "$work/jackd.log"; do
        [ -s "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
    done
    exit 1
}

start_server() {
    period=$1
    stop "$server_pid"
    jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r $rate -p "$period" \
        -w $((period * 1000000 / rate)) -C 0 -P 0 > "$work/jackd.log" 2>&1 &
    server_pid=$!
    "$take_tool" wait 10 || fail "the JACK server did not start"
    echo "JACK dummy server at $rate Hz, $period-frame period"
}

# jalv's console ends at the end of its input: keep a pipe open for it.
rm -f "$work/jalv.stdin"
mkfifo "$work/jalv.stdin"
exec 7<>"$work/jalv.stdin"

# ports CLIENT SYMBOL,SYMBOL: the JACK names of a client's ports.
ports() {
    echo "$2" | sed "s/[^,][^,]*/$1:&/g"
}

# Every jalv gets a client name of its own, so that it never waits for the
# server to forget the one before.
start_jalv() {  # start_jalv URI CONTROLS...
    uri=$1
    shift
    jalv_starts=$((jalv_starts + 1))
    client=gatecomp_plugin_$jalv_starts
    to=$(ports $client "$inputs")
    from=$(ports $client "$outputs")
    jalv -x -n $client "$@" "$uri" <&7 > "$work/jalv.log" 2>&1 &
    jalv_pid=$!
    # shellcheck disable=SC2046
    "$take_tool" wait 10 $(echo "$to,$from" | tr , ' ') || fail "jalv did not start $uri"
}

# One case: up to three runs; a clean one must match the tool's output.
live_case() {  # live_case URI NAME TAKE REFERENCE CONTROLS...
    uri=$1 name=$2 take=$3 reference=$4
    shift 4
    for run in 1 2 3; do
        start_jalv "$uri" "$@"
        "$take_tool" play "$take" "$work/recording.wav" --to "$to" --from "$from" > "$work/play.log" 2>&1
        rc=$?
        stop "$jalv_pid"
        jalv_pid=
        echo "$name, run $run: $(tr '\n' ' ' < "$work/play.log")"
        case $rc in
            0) ;;
            3) echo "  (not compared: a run with xruns proves nothing)"; continue ;;
            *) fail "the live run of $uri" ;;
        esac
        grep -q "^latency 0 frames" "$work/play.log" || fail "$uri added latency"
        "$take_tool" tail "$work/recording.wav" "$work/recording-take.wav" $lead_in
        "$audio_tool" same "$work/recording-take.wav" "$reference" || fail "$name: the live recording differs"
        return 0
    done
    return 1
}

# Three settings per plugin: the defaults, controls given one by one, and a
# preset of the bundle given as its controls (the tool takes the preset by
# name, so the two preset tables must agree too). The LV2 plugins' gate
# detector starts at "shared" (an LV2 host fills a control that a session of
# release 1.1 lacks with its default, so the default keeps that release's
# sound), the tool's at "peak": the tool is told.
custom_jalv="-c comp_threshold=-24 -c comp_ratio=6 -c comp_knee=3 -c comp_attack=2 -c comp_release=150
             -c detector_attack=1 -c detector_release=80
             -c gate_threshold=-45 -c gate_floor=-80 -c gate_open=0.5 -c gate_close=40 -c output_gain=1"
custom_cli="--threshold -24 --ratio 6 --knee 3 --attack 2 --release 150 --detector-attack 1 --detector-release 80
            --gate-threshold -45 --gate-floor -80 --gate-open 0.5 --gate-close 40 --output-gain 6"
preset=tight-gate
# shellcheck source-path=SCRIPTDIR source=../../plugins/lv2/tests/preset_values.sh
. "$(dirname "$0")/../../plugins/lv2/tests/preset_values.sh"

start_server 64
for channels in 1 2; do
    if [ $channels -eq 1 ]; then
        uri=urn:gatecomp:lv2:mono inputs=in outputs=out
    else
        uri=urn:gatecomp:lv2:stereo inputs=in_l,in_r outputs=out_l,out_r
    fi
    "$audio_tool" make "$work/note$channels.wav" $channels float 12000 > /dev/null
    "$take_tool" lead-in "$work/note$channels.wav" "$work/take$channels.wav" $lead_in
    for settings in defaults custom "preset $preset"; do
        case $settings in
            defaults) jalv_controls='' cli_options='--gate-detector shared' ;;
            custom) jalv_controls=$custom_jalv cli_options="$custom_cli --gate-detector shared" ;;
            *) jalv_controls=$(preset_values "$bundle/presets.ttl" "$uri:preset:$preset" | sed 's/^\(.*\) \(.*\)$/-c \1=\2/')
               [ -n "$jalv_controls" ] || fail "no preset $preset in the bundle"
               cli_options="--preset $preset" ;;
        esac
        reference=$work/reference-$channels-$(echo "$settings" | tr " " -).wav
        # shellcheck disable=SC2086
        "$gatecomp" process "$work/take$channels.wav" "$work/reference.wav" --dist "$bundle/deliverables" \
            $cli_options > "$work/process.log" 2>&1 || { cat "$work/process.log"; fail "gatecomp process"; }
        "$take_tool" tail "$work/reference.wav" "$reference" $lead_in
        name="$uri, $settings settings"
        # shellcheck disable=SC2086
        live_case "$uri" "$name" "$work/take$channels.wav" "$reference" $jalv_controls && continue
        [ "$period" -eq 64 ] || fail "$name: no run without xruns"
        echo "This machine cannot hold a 64-frame period without xruns: using 256 frames from here on."
        start_server 256
        # shellcheck disable=SC2086
        live_case "$uri" "$name" "$work/take$channels.wav" "$reference" $jalv_controls ||
            fail "$name: no run without xruns"
    done
done
echo "every plugin live in JACK: bit-identical to gatecomp process, zero latency"
