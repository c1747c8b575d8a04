#!/bin/sh
# Remakes the README's picture of the plugin editor: the mono CLAP plugin's
# editor in our CLAP test host on a display server of its own, with a struck
# and decaying tone playing, after four seconds of history.
# usage: tools/editor-screenshot.sh [BUILD_DIR] [OUT.png]
# (BUILD_DIR: a build with the tests, default build; OUT: plugins/editor/screenshot.png)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
out=${2:-$root/plugins/editor/screenshot.png}
host=$build/plugins/gatecomp_clap_gui_host
plugin=$build/plugins/bundles/clap/gatecomp/gatecomp-${GATECOMP_SCREENSHOT_PLUGIN:-mono}.clap
[ -x "$host" ] && [ -f "$plugin" ] ||
    { echo "editor-screenshot: build the tests first (cmake --build $build)"; exit 1; }
work=$(mktemp -d)
. "$root/plugins/editor/tests/display_session.sh"
trap 'stop_session; rm -rf "$work"' EXIT
start_display "$work"
ASAN_OPTIONS=detect_leaks=0 session_start "$host" "$plugin" --cycles 1 --last-hold-ms 6000 --pluck > "$work/host.log" 2>&1
window=$(wait_window "gatecomp clap host" 20) || { cat "$work/host.log"; echo "editor-screenshot: no editor"; exit 1; }
sleep 4.3
import -window "$window" "$out"
echo "wrote $out"
