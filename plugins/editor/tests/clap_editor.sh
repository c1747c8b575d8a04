#!/bin/sh
# The CLAP editor on a display server of the test's own: our CLAP host
# (built with the sanitizers) opens, shows and closes the editor of the mono
# and the stereo plugin fifty times while the plugin processes a tone, then
# opens it once more for a screenshot (a test artefact in WORKDIR) that must
# show the transfer curve of the default settings and, on the gate level's
# bar, the level the plugin reports. Then the host built with
# the real-time call watch opens it while xdotool drags the threshold: the
# plugin takes the new threshold, and no call of process() allocates, waits
# or enters the kernel.
# usage: clap_editor.sh CLAP_GUI_HOST CLAP_DIR PROBE WORKDIR [WATCHING_HOST]
set -eu
host=$(realpath "$1")
clap_dir=$(realpath "$2")
probe=$(realpath "$3")
design=$("$probe" size)  # the editor at scale 1, "W H"
design_w=${design% *} design_h=${design#* }
work=$4
watch_host=${5:+$(realpath "$5")}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
work=$(realpath "$work")
. "$here/display_session.sh"
. "$here/screenshot_checks.sh"
. "$here/curve_points.sh"
trap stop_session EXIT
# The display libraries keep caches until the process ends; those are not
# the plugin's leaks.
printf 'leak:libfontconfig\nleak:libX11\nleak:libcairo\nleak:libpixman\nleak:libxcb\n' > "$work/lsan.supp"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
LSAN_OPTIONS=suppressions=$work/lsan.supp:print_suppressions=0
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
failed=0
fail() { echo "FAIL $plugin: $*"; failed=1; }

start_display "$work"
for plugin in mono stereo; do
    if "$host" "$clap_dir/gatecomp-$plugin.clap" --cycles 50 --hold-ms 40 > "$work/$plugin-cycles.log" 2>&1 &&
        grep -q '^50 editor cycles$' "$work/$plugin-cycles.log"; then
        echo "$plugin: the editor opened, showed and closed 50 times"
        grep '^process per' "$work/$plugin-cycles.log"
    else
        cat "$work/$plugin-cycles.log"
        fail "the editor's 50 cycles failed"
    fi

    session_start "$host" "$clap_dir/gatecomp-$plugin.clap" --cycles 1 --last-hold-ms 4000 > "$work/$plugin-shot.log" 2>&1
    host_pid=$!
    if window=$(wait_window "gatecomp clap host" 20); then
        sleep 1.5
        import -window "$window" "$work/clap-$plugin.png"
        size=$(image_size "$work/clap-$plugin.png")
        [ "$size" = "$design_w $design_h" ] || fail "the editor is $size, not $design_w x $design_h"
        check_curve "$work/clap-$plugin.png" -18 "screenshot" "$probe" "$design_w" "$design_h"
    else
        fail "no editor window"
    fi
    wait "$host_pid" || { cat "$work/$plugin-shot.log"; fail "the host failed"; }
    # The tone is steady: the gate level at the end is the one the screenshot shows.
    [ ! -f "$work/clap-$plugin.png" ] ||
        check_gate_level "$work/clap-$plugin.png" "$(sed -n 's/^gate_level \([-0-9.e+]*\)$/\1/p' "$work/$plugin-shot.log")" \
            "screenshot" "$probe" "$design_w" "$design_h"

    [ -n "$watch_host" ] || continue
    session_start "$watch_host" "$clap_dir/gatecomp-$plugin.clap" --cycles 1 --last-hold-ms 5000 \
        > "$work/$plugin-watch.log" 2>&1
    host_pid=$!
    if window=$(wait_window "gatecomp clap host" 20); then
        sleep 1
        for target in -40 -30 -50 -36; do
            set -- $("$probe" "$design_w" "$design_h" slider comp_threshold "${last:--18}") $("$probe" "$design_w" "$design_h" slider comp_threshold "$target")
            xdotool mousemove --window "$window" "$1" "$2" mousedown 1 mousemove --window "$window" $(( ($1 + $3) / 2 )) "$2" \
                mousemove --window "$window" "$3" "$4" mouseup 1
            last=$target
            sleep 0.3
        done
        unset last
    else
        fail "no editor window for the watched run"
    fi
    if wait "$host_pid" && grep -q 'no call allocated' "$work/$plugin-watch.log"; then
        grep '^process() with' "$work/$plugin-watch.log"
    else
        cat "$work/$plugin-watch.log"
        fail "process() with the editor open and used made calls it must not make"
    fi
    t=$(sed -n 's/^comp_threshold \([-0-9.]*\)$/\1/p' "$work/$plugin-watch.log")
    awk -v t="$t" 'BEGIN { exit !(t != "" && t < -35.5 && t > -36.5) }' ||
        fail "after the drags the plugin's threshold is ${t:-not shown}, not -36"
done
exit $failed
