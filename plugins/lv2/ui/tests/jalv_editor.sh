#!/bin/sh
# The LV2 editor in a real host on a real display server: jalv.gtk3 on Xvfb
# and a JACK server with the dummy driver opens the editor of the mono and
# the stereo plugin, a tone plays into the plugin, and the test works the
# editor as a user would with xdotool. Screenshots (the test's artefacts, in
# WORKDIR) must show the transfer curve where the settings put it; the
# plugin's gain meter, printed by the host, shows the threshold the editor
# set: dragged, typed, and reset by a double-click; the gate level's bar
# shows the gate level the plugin reports.
# usage: jalv_editor.sh BUNDLE PROBE WORKDIR
set -eu
bundle=$(realpath "$1")
probe=$(realpath "$2")
design=$("$probe" size)  # the editor at scale 1, "W H"
design_w=${design% *} design_h=${design#* }
work=$3
here=$(cd "$(dirname "$0")/../../../editor/tests" && pwd)
mkdir -p "$work"
work=$(realpath "$work")

# JACK keeps a metadata database with locks in /dev/shm, shared by every JACK
# program of the user on the machine; a program killed while holding a lock
# blocks every other one. Where we may, the test gets a /dev/shm of its own.
if [ -z "${GATECOMP_PRIVATE_SHM:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare > /dev/null &&
    unshare -m true 2> /dev/null; then
    export GATECOMP_PRIVATE_SHM=1
    exec unshare -m sh -c 'mount -t tmpfs tmpfs /dev/shm && exec "$0" "$@"' "$0" "$@"
fi

. "$here/display_session.sh"
. "$here/screenshot_checks.sh"
. "$here/curve_points.sh"
trap stop_session EXIT
LV2_PATH=$(dirname "$bundle")
export LV2_PATH
curve=$("$probe" colour)
failed=0
fail() { echo "FAIL $plugin: $*"; failed=1; }

start_display "$work"
start_jack "$work"
session_start jack_metro -n tone -b 100 -f 440 -A 0.5 -D 590 -a 1 -d 1 > "$work/metro.log" 2>&1

# A meter of the plugin as the host prints it: the median of the last
# readings, after the tone has had time to settle.
meter_now() {  # symbol
    sed -n "s/^$1 = \([-0-9.]*\)\$/\1/p" "$work/jalv-$plugin.log" | tail -n 9 | sort -n | sed -n 5p
}

# The gain meter, and the gain the static curve gives the envelope meter's
# level at the threshold T (ratio 4:1, knee 6 dB): the threshold the plugin
# runs with shows in its output.
check_gain() {  # threshold label
    sleep 1.2
    g=$(meter_now gain)
    e=$(meter_now envelope_peak)
    want=$(awk -v e="$e" -v t="$1" 'BEGIN { d = e - t; r = 0; if (2 * d > 6) r = 0.75 * d;
        else if (2 * d >= -6) r = 0.75 * (d + 3) ^ 2 / 12; print -r }')
    awk -v a="$g" -v b="$want" 'BEGIN { d = a - b; exit !(a != "" && d < 1 && d > -1) }' ||
        fail "$2: the plugin's gain is ${g:-not shown} dB at an envelope of $e dB, not $want dB (threshold $1 dB)"
}

for plugin in mono stereo; do
    session_start stdbuf -oL jalv.gtk3 --print-controls -x --jack-name "gatecomp_$plugin" "urn:gatecomp:lv2:$plugin" \
        > "$work/jalv-$plugin.log" 2>&1
    jalv_pid=$!
    window=$(wait_window "gatecomp editor" 20) || { cat "$work/jalv-$plugin.log"; fail "no editor window"; continue; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
    width=$WIDTH height=$HEIGHT
    if [ "$plugin" = mono ]; then
        jack_connect tone:100_bpm "gatecomp_$plugin:in"
    else
        jack_connect tone:100_bpm "gatecomp_$plugin:in_l"
        jack_connect tone:100_bpm "gatecomp_$plugin:in_r"
    fi
    sleep 1
    import -window "$window" "$work/$plugin-1-opened.png"
    [ "$(image_size "$work/$plugin-1-opened.png")" = "$design_w $design_h" ] ||
        fail "the editor is $(image_size "$work/$plugin-1-opened.png"), not $design_w x $design_h"
    check_curve "$work/$plugin-1-opened.png" -18 "opened" "$probe" "$width" "$height"
    check_gain -18 opened
    check_gate_level "$work/$plugin-1-opened.png" "$(meter_now gate_level)" "opened" "$probe" "$width" "$height"

    # Drag the threshold slider from -18 dB to -40 dB.
    set -- $("$probe" "$width" "$height" slider comp_threshold -18) $("$probe" "$width" "$height" slider comp_threshold -40)
    xdotool mousemove --window "$window" "$1" "$2" mousedown 1 mousemove --window "$window" $(( ($1 + $3) / 2 )) "$2" \
        mousemove --window "$window" "$3" "$4" mouseup 1
    sleep 0.5
    import -window "$window" "$work/$plugin-2-dragged.png"
    check_gain -40 "dragged to -40 dB"
    check_curve "$work/$plugin-2-dragged.png" -40 "dragged" "$probe" "$width" "$height"
    set -- $("$probe" "$width" "$height" plot -28 -28)
    ! has_colour "$work/$plugin-2-dragged.png" "$1" "$2" "$curve" || fail "dragged: the curve did not move"

    # Type a value.
    set -- $("$probe" "$width" "$height" value comp_threshold)
    xdotool mousemove --window "$window" "$1" "$2" click 1
    xdotool type --window "$window" -- "-24 dB"
    xdotool key --window "$window" Return
    sleep 0.5
    import -window "$window" "$work/$plugin-3-typed.png"
    check_gain -24 "typed -24 dB"
    check_curve "$work/$plugin-3-typed.png" -24 "typed" "$probe" "$width" "$height"

    # Double-click the slider: back to the default.
    set -- $("$probe" "$width" "$height" slider comp_threshold -60)
    xdotool mousemove --window "$window" "$1" "$2" click --repeat 2 --delay 100 1
    sleep 0.5
    import -window "$window" "$work/$plugin-4-reset.png"
    check_gain -18 "double-clicked"
    check_curve "$work/$plugin-4-reset.png" -18 "reset" "$probe" "$width" "$height"

    stop_pid "$jalv_pid"
    [ $failed -eq 0 ] && echo "$plugin: the editor opens, shows the curve, and drags, types and resets the threshold"
done
exit $failed
