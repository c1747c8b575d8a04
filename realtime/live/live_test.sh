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
# recording, which holds from the period in which the take's first block
# went in).
#
# On a loaded machine the server's periods end late (xruns) without the
# plugin's doing. The server runs in sync mode with a client timeout of two
# seconds: it waits for a late period to end before it starts the next, so
# player, plugin and recorder still run in that order within each period, and
# a run is judged whenever every block went through that chain
# (gatecomp_jack_take counts the periods in which it did not); the xruns are
# printed, not held against the plugin. A run whose chain broke (a period
# later than the timeout) proves nothing and is repeated, up to three runs.
#
# What the plugin itself causes fails the test in every run: jalv runs with
# the call watch preloaded (JALV_WATCH, gatecomp_jalv_run_watch), which counts
# every allocation, lock and system call inside the plugin's run() (there must
# be none; PROBE shows that the watch sees a loaded module's calls) and times
# each run() by its thread's processor time, which a loaded machine does not
# lengthen: a run() that takes half of its block's duration would make xruns
# of its own.
#
# usage: live_test.sh BUNDLE JACK_TAKE AUDIO_TOOL GATECOMP WORKDIR JALV_WATCH PROBE
set -u
bundle=$(realpath "$1")
take_tool=$2
audio_tool=$3
gatecomp=$4
work=$5
jalv_watch=$(realpath "$6")
probe=$(realpath "$7")
mkdir -p "$work"
work=$(realpath "$work")

LV2_PATH=$(dirname "$bundle")
export LV2_PATH
export JACK_DEFAULT_SERVER="gatecomp-live-$$"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1
rate=48000
period=64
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
    jackd -n "$JACK_DEFAULT_SERVER" --no-realtime --sync -t 2000 -d dummy -r $rate -p "$period" \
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
    rm -f "$work/watch.report"
    env LD_PRELOAD="$jalv_watch" GATECOMP_LIVE_WATCH_REPORT="$work/watch.report" GATECOMP_WATCH_PROBE="$probe" \
        jalv -x -n $client "$@" "$uri" <&7 > "$work/jalv.log" 2>&1 &
    jalv_pid=$!
    # shellcheck disable=SC2046
    "$take_tool" wait 10 $(echo "$to,$from" | tr , ' ') || fail "jalv did not start $uri"
}

# The watch's report on the plugin's run() in the jalv that just ended.
check_watch() {  # check_watch NAME
    report=$work/watch.report
    [ -s "$report" ] || fail "$1: jalv ended without the watch's report on the plugin's run()"
    grep -qx 'probe seen' "$report" ||
        fail "$1: the watch in jalv does not see a loaded module's calls ($(head -n 1 "$report"))"
    [ "$(sed -n 's/^runs //p' "$report")" -gt 0 ] 2> /dev/null || fail "$1: jalv never called the plugin's run()"
    grep -qx 'calls 0' "$report" ||
        fail "$1: the plugin's run() in jalv allocated, locked or entered the kernel: $(grep '^calls ' "$report")"
    times=$(awk '/^longest_run_ns / { run = $2 } /^block_ns / { block = $2 }
                 END { printf "%.1f us of processor time for a block of %.0f us\n", run / 1000, block / 1000
                       exit !(2 * run < block) }' "$report") ||
        fail "$1: the plugin's longest run() took $times, half of it or more: the xruns are the plugin's own"
    echo "  the plugin's longest run(): $times"
}

# One case: up to three runs; one whose chain held must match the tool's output.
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
        check_watch "$name, run $run"
        case $rc in
            0) ;;
            3) echo "  (not compared: the recording does not follow the take block by block)"; continue ;;
            *) fail "$name, run $run: gatecomp_jack_take play failed (status $rc)" ;;
        esac
        grep -q "^latency 0 frames" "$work/play.log" ||
            fail "$name: the output lags the input: $(grep '^latency' "$work/play.log")"
        "$take_tool" tail "$work/recording.wav" "$work/recording-take.wav" $lead_in
        "$audio_tool" same "$work/recording-take.wav" "$reference" ||
            fail "$name: the live recording is not what gatecomp process makes of the take"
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

start_server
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
        fail "$name: in none of three runs did every block go through the chain"
    done
done
echo "every plugin live in JACK: bit-identical to gatecomp process, zero latency"
