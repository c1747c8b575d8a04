#!/bin/sh
# The 64-bit Windows CLAP editor under Wine on a display server of the
# test's own: our CLAP GUI host built for Windows opens the mono and the
# stereo plugin's editor in a Win32 window while the plugin processes a
# tone, and the screenshots (test artefacts in WORKDIR) show it.
#
# Wine (8.0) renders the OpenGL of a child window, as the editor is inside
# the host's window, into an X window of its own that it keeps off screen
# (at -1,-1 in a 1 x 1 parent) and copies into the parent window; under Xvfb
# that copy does not reach the screen (a plain Win32 window with an OpenGL
# child shows the same), so the picture of the Wine desktop (a virtual
# desktop, wine-desktop-*.png) has the host's window but an empty editor.
# The editor's own X window (wine-editor-*.png, its top row and left column
# off screen, filled in black) holds what the editor drew: it must be
# the design size (editor_probe size), not blank, and show the transfer curve of the default settings
# and, on the gate level's bar, the level the plugin reports at the end (the tone is steady).
# usage: wine_clap_editor.sh "wine HOST.exe" CLAP_DIR PROBE WORKDIR   (under wine64.sh)
#   (the host runs in a Wine virtual desktop: wine explorer /desktop=...)
set -eu
host=$1
wine=${host%% *}
host_exe=${host#* }
clap_dir=$(realpath "$2")
probe=$(realpath "$3")
design=$("$probe" size)  # the editor at scale 1, "W H"
design_w=${design% *} design_h=${design#* }
work=$4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
work=$(realpath "$work")
. "$here/display_session.sh"
. "$here/screenshot_checks.sh"
. "$here/curve_points.sh"
trap stop_session EXIT
failed=0
fail() { echo "FAIL $plugin: $*"; failed=1; }

# The X windows of the editor's size, by id, and an X window's size.
editor_windows() { xwininfo -root -tree | awk -v size=" ${design_w}x${design_h}+" 'index($0, size) { print $1 }'; }
window_size() { xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }'; }

start_display "$work"
for plugin in mono stereo; do
    rm -f "$work/wine-desktop-$plugin.png" "$work/wine-editor-$plugin.png"
    session_start $wine explorer /desktop=gatecomp,1024x768 $host_exe "$clap_dir/gatecomp-$plugin.clap" --cycles 1 --last-hold-ms 6000 > "$work/$plugin.log" 2>&1
    host_pid=$!
    if wait_window "gatecomp clap host" 60 > /dev/null; then
        sleep 2.5
        import -window root "$work/wine-desktop-$plugin.png"
        image_varied "$work/wine-desktop-$plugin.png" || fail "the Wine desktop is blank"
        size=
        for id in $(editor_windows); do
            import -window "$id" "$work/editor-window.png" 2> /dev/null || continue
            if image_varied "$work/editor-window.png"; then
                size=$(window_size "$id")
                convert "$work/editor-window.png" -background black -gravity southeast -extent ${design_w}x${design_h} \
                    "$work/wine-editor-$plugin.png"
                break
            fi
        done
        rm -f "$work/editor-window.png"
        if [ -f "$work/wine-editor-$plugin.png" ]; then
            [ "$size" = "$design_w $design_h" ] || fail "the editor is $size, not $design_w x $design_h"
            check_curve "$work/wine-editor-$plugin.png" -18 "the editor" "$probe" "$design_w" "$design_h"
        else
            fail "no $design_w x $design_h window with the editor's picture"
        fi
    else
        fail "no host window"
    fi
    wait "$host_pid" || fail "the host failed"
    tr -d '\r' < "$work/$plugin.log" > "$work/$plugin.out"
    grep -q "^editor ${design_w}x${design_h}\$" "$work/$plugin.out" || fail "the editor did not open at $design_w x $design_h"
    grep -q '^1 editor cycles$' "$work/$plugin.out" || { cat "$work/$plugin.out"; fail "the host did not close the editor"; }
    [ ! -f "$work/wine-editor-$plugin.png" ] ||
        check_gate_level "$work/wine-editor-$plugin.png" "$(sed -n 's/^gate_level \([-0-9.e+]*\)$/\1/p' "$work/$plugin.out")" \
            "the editor" "$probe" "$design_w" "$design_h"
    [ $failed -ne 0 ] || echo "$plugin: the Windows editor opened under Wine, drew the curve and closed"
done
exit $failed
