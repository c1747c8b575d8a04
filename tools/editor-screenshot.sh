#!/bin/sh
# Remakes the README's picture of the plugin editor: the mono CLAP plugin's
# editor in our CLAP test host on a display server of its own, with a struck
# and decaying tone playing, after four seconds of history.
# usage: tools/editor-screenshot.sh [BUILD_DIR] [OUT.png] [--steady] [--preset NAME] [--log FILE] [SYMBOL=VALUE ...]
# (BUILD_DIR: a build with the tests, default build; OUT: plugins/editor/screenshot.png)
#   --steady        a steady 110 Hz tone at -6 dBFS instead of the struck one
#   --preset NAME   choose a preset (as `gatecomp presets` names it) with the preset bar's arrow
#   SYMBOL=VALUE    type a value into a control's value box, as a player would
#                   (comp_threshold=-24, key_high_pass_on=on, mix=50%); after the preset
#   --log FILE      wait for the host to end and keep what it printed (every
#                   parameter's value at the end, "gate_level -12.3")
# The history in the picture starts once the settings are made.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build= out= tone=--pluck preset= log= settings=
while [ $# -gt 0 ]; do
    case $1 in
        --steady) tone= ;;
        --preset) preset=$2; shift ;;
        --log) log=$2; shift ;;
        *=*) settings="$settings $1" ;;
        *) if [ -z "$build" ]; then build=$1; elif [ -z "$out" ]; then out=$1
           else echo "editor-screenshot: unexpected argument $1"; exit 2; fi ;;
    esac
    shift
done
build=$(realpath "${build:-$root/build}")
out=${out:-$root/plugins/editor/screenshot.png}
host=$build/plugins/gatecomp_clap_gui_host
probe=$build/plugins/editor/gatecomp_editor_probe
plugin=$build/plugins/bundles/clap/gatecomp/gatecomp-${GATECOMP_SCREENSHOT_PLUGIN:-mono}.clap
[ -x "$host" ] && [ -f "$plugin" ] ||
    { echo "editor-screenshot: build the tests first (cmake --build $build)"; exit 1; }
clicks=
if [ -n "$preset" ]; then
    # The preset bar's arrow goes to the first preset, then to each next one.
    clicks=$("$build/bin/gatecomp" presets | awk -v want="$preset" '/^[^ ]/ { n++; if (tolower($1) == tolower(want)) print n }')
    [ -n "$clicks" ] || { echo "editor-screenshot: no preset $preset"; exit 2; }
fi
work=$(mktemp -d)
. "$root/plugins/editor/tests/display_session.sh"
trap 'stop_session; rm -rf "$work"' EXIT
start_display "$work"
hold=6000
[ -z "$preset$settings" ] || hold=9000
ASAN_OPTIONS=detect_leaks=0 session_start "$host" "$plugin" --cycles 1 --last-hold-ms $hold $tone > "$work/host.log" 2>&1
host_pid=$!
window=$(wait_window "gatecomp clap host" 20) || { cat "$work/host.log"; echo "editor-screenshot: no editor"; exit 1; }
if [ -n "$preset$settings" ]; then
    [ -x "$probe" ] || { echo "editor-screenshot: no $probe to find the controls"; exit 1; }
    size=$("$probe" size)
    sleep 0.5
    if [ -n "$clicks" ]; then
        xy=$("$probe" $size preset)
        for _ in $(seq "$clicks"); do
            xdotool mousemove --window "$window" ${xy% *} ${xy#* } click 1
            sleep 0.15
        done
    fi
    for setting in $settings; do
        xy=$("$probe" $size value "${setting%%=*}") || exit 2
        xdotool mousemove --window "$window" ${xy% *} ${xy#* } click 1
        sleep 0.1
        xdotool type --delay 20 -- "${setting#*=}"
        xdotool key Return
        sleep 0.15
    done
    # The pointer off the controls, and a history drawn at these settings.
    xdotool mousemove --window "$window" 5 455
fi
sleep 4.3
import -window "$window" "$out"
echo "wrote $out"
if [ -n "$log" ]; then
    wait "$host_pid" || { cat "$work/host.log"; echo "editor-screenshot: the host failed"; exit 1; }
    cp "$work/host.log" "$log"
fi
