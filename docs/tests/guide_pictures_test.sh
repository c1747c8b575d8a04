#!/bin/sh
# The guitarist's guide's pictures: tools/make-guide-pictures.sh makes every
# picture into a directory of the test's own, from the build's tool and
# plugin, and each picture shows what the guide's caption says of it; every
# picture docs/guide.md shows is one the script makes and is committed in
# docs/pictures at the script's size.
# usage: guide_pictures_test.sh BUILD_DIR PROBE WORKDIR
# Exits 77 (skipped) without Xvfb, xdotool, imagemagick, sox or the plugin.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
probe=$(realpath "$2")
work=$3
for program in Xvfb xdotool import convert identify sox; do
    command -v "$program" > /dev/null || { echo "SKIP: no $program"; exit 77; }
done
[ -f "$build/plugins/bundles/clap/gatecomp/gatecomp-mono.clap" ] && [ -x "$build/plugins/gatecomp_clap_gui_host" ] ||
    { echo "SKIP: no CLAP plugin or its test host in $build"; exit 77; }
. "$root/plugins/editor/tests/screenshot_checks.sh"
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
failed=0
fail() { echo "FAIL $name: $*"; failed=1; }

"$root/tools/make-guide-pictures.sh" "$build" "$work/pictures" > "$work/make.log" 2>&1 ||
    { cat "$work/make.log"; echo "FAIL: tools/make-guide-pictures.sh failed"; exit 1; }
pics=$work/pictures

# count_colour PNG X Y W H "R G B": pixels of the region within 40 of the colour.
count_colour() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- |
        sed -n 's/.*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
        awk -v want="$6" 'BEGIN { split(want, w, " ") }
            { d = 0; for (i = 1; i <= 3; i++) { e = $i - w[i]; if (e < 0) e = -e; if (e > d) d = e }
              if (d <= 40) n++ }
            END { print n + 0 }'
}
at_least() {  # count minimum what
    [ "$1" -ge "$2" ] || fail "$3 ($1 pixels, fewer than $2)"
}
at_most() {  # count maximum what
    [ "$1" -le "$2" ] || fail "$3 ($1 pixels, more than $2)"
}

# The plots (1500 x 900): the gain panel and its lower half
# (below about -40 dB whatever the scale), the transfer curve's square.
plot_gate="199 31 102"; plot_total="13 13 13"; plot_comp="230 122 13"; plot_out="26 92 204"
gains="90 515 880 325"; gains_low="92 680 876 150"; transfer="1082 102 376 376"
for name in plot-tight-gate plot-clean-compressor plot-hum-key-high-pass plot-keyed-from-di plot-parallel; do
    png=$pics/$name.png
    [ -f "$png" ] || { fail "not made"; continue; }
    [ "$(image_size "$png")" = "1500 900" ] || fail "the plot is $(image_size "$png"), not 1500 x 900"
    [ "$(identify -format %k "$png")" -gt 200 ] || fail "the plot has only $(identify -format %k "$png") colours"
    at_least "$(count_colour "$png" $transfer "$plot_out")" 400 "no transfer curve"
    at_least "$(count_colour "$png" $gains "$plot_total")" 800 "no total gain line in the gain panel"
    total_low=$(count_colour "$png" $gains_low "$plot_total")
    case $name in
        plot-clean-compressor)
            # The gate stays open on the take's floor; the compressor works.
            at_most "$total_low" 20 "the gate closes" ;;
        plot-parallel)
            # The gate closes, but the dry half keeps the total at -6 dB.
            at_least "$(count_colour "$png" $gains_low "$plot_gate")" 300 "the gate does not close"
            at_most "$total_low" 20 "the total gain falls with the gate, as if nothing were mixed in"
            at_least "$(count_colour "$png" $gains "$plot_comp")" 600 "no compressor trace" ;;
        *)  # The gate shuts to its floor between the notes.
            at_least "$total_low" 300 "the total gain does not fall to the gate's floor" ;;
    esac
done

# The editor screenshots (the design size), with the transfer curve, the
# gate level's bar lit and what each setting shows.
design=$("$probe" size)
curve=$("$probe" colour) lvl=$("$probe" colour gate-level) reduction="242 77 77"
for name in editor-rhythm-gate editor-clean-compressor; do
    png=$pics/$name.png
    [ -f "$png" ] || { fail "not made"; continue; }
    [ "$(image_size "$png")" = "$design" ] || fail "the editor is $(image_size "$png"), not $design"
    image_varied "$png" || fail "blank"
    [ "$(identify -format %k "$png")" -gt 200 ] || fail "only $(identify -format %k "$png") colours"
    has_colour "$png" $("$probe" $design gate-level -90) "$lvl" || fail "the gate level's bar is dark"
    # A curve point per picture: on the curve, and where the gate shuts it.
    case $name in
        editor-rhythm-gate) on="-30 -30" shut="-45 -45" ;;  # gate at -42 dB
        editor-clean-compressor) on="-60 -60" shut="-70 -70" ;;  # gate at -65 dB
    esac
    has_colour "$png" $("$probe" $design plot $on) "$curve" || fail "no curve at $on dB"
    ! has_colour "$png" $("$probe" $design plot $shut) "$curve" || fail "the curve passes $shut dB: the gate is not the preset's"
done
# The rhythm gate shuts between the plucks: the history's gain trace reaches its bottom.
name=editor-rhythm-gate
# (The history lies at 34,326 and is 404 x 118 in the design.)
at_least "$(count_colour "$pics/$name.png" 34 428 404 16 "$reduction")" 15 "the history's gain never shuts"
# A steady note at -6 dBFS into the clean compressor: the GR bar (one bar
# right of the gate level's) is lit past 10 dB of reduction, not past 20.
name=editor-clean-compressor
set -- $("$probe" $design gate-level -8) $("$probe" $design gate-level -22)
has_colour "$pics/$name.png" $(( $1 + 24 )) "$2" "$reduction" || fail "the GR bar is not lit at 8 dB"
! has_colour "$pics/$name.png" $(( $3 + 24 )) "$4" "$reduction" || fail "the GR bar is lit at 22 dB"

# Every picture the guide shows: made by the script, committed at its size.
name=docs/guide.md
refs=$(cat "$root/docs/guide.md" "$root"/docs/guide/*.md 2>/dev/null | grep -o 'pictures/[A-Za-z0-9_.-]*\.png' | sort -u)
[ -n "$refs" ] || fail "shows no pictures"
for ref in $refs; do
    file=${ref#pictures/}
    [ -f "$pics/$file" ] || fail "shows $ref, which tools/make-guide-pictures.sh does not make"
    [ -f "$root/docs/pictures/$file" ] || { fail "shows $ref, which is not in docs/pictures"; continue; }
    [ ! -f "$pics/$file" ] || [ "$(image_size "$root/docs/pictures/$file")" = "$(image_size "$pics/$file")" ] ||
        fail "docs/$ref is $(image_size "$root/docs/pictures/$file"), the script makes $(image_size "$pics/$file")"
done
# and every page it links to is there.
for link in $(grep -o '](\([A-Za-z0-9_./-]*\.md\)' "$root/docs/guide.md" | sed 's/^](//'); do
    [ -f "$root/docs/$link" ] || fail "links to $link, which is not there"
done
for made in "$pics"/*.png; do
    echo "$refs" | grep -qx "pictures/${made##*/}" || fail "does not show ${made##*/}, which the script makes"
done
[ "$failed" = 0 ] && echo "the guide's $(echo "$refs" | wc -l) pictures are made and show what they say"
exit $failed
