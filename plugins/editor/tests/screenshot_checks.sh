# Sourced by the editor tests: what a screenshot (PNG) of the editor shows.
#   image_size PNG                 "W H"
#   image_varied PNG               true unless the image is (nearly) one colour
#   has_colour PNG X Y "R G B"     true when a pixel within 2 of X,Y is near the colour
#   check_gate_level PNG LEVEL LABEL PROBE WIDTH HEIGHT
#                                  calls fail unless the gate level's meter bar is lit
#                                  up to LEVEL (dB, what the plugin reported) and dark above

image_size() { identify -format '%w %h' "$1"; }

image_varied() {
    [ "$(convert "$1" -colorspace Gray -format '%[fx:standard_deviation > 0.03 ? 1 : 0]' info:)" = 1 ]
}

has_colour() {  # png x y "r g b"
    convert "$1" -crop "5x5+$(( $2 - 2 ))+$(( $3 - 2 ))" +repage -depth 8 txt:- |
        sed -n 's/.*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
        awk -v want="$4" 'BEGIN { split(want, w, " ") }
            { d = 0; for (i = 1; i <= 3; i++) { e = $i - w[i]; if (e < 0) e = -e; if (e > d) d = e }
              if (d <= 48) found = 1 }
            END { exit !found }'
}

check_gate_level() {  # png level label probe width height
    awk -v l="$2" 'BEGIN { exit !(l != "" && l > -84 && l < -4) }' ||
        { fail "$3: the plugin's gate level is ${2:-not shown} dB, not the tone's"; return 0; }
    lit=$("$4" colour gate-level)
    below=$("$4" "$5" "$6" gate-level "$(awk -v l="$2" 'BEGIN { print l - 12 }')")
    above=$("$4" "$5" "$6" gate-level "$(awk -v l="$2" 'BEGIN { print l + 4 }')")
    has_colour "$1" ${below% *} ${below#* } "$lit" || fail "$3: the gate level's bar is not lit below $2 dB"
    ! has_colour "$1" ${above% *} ${above#* } "$lit" || fail "$3: the gate level's bar is lit above $2 dB"
}
