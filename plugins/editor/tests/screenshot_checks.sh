# Sourced by the editor tests: what a screenshot (PNG) of the editor shows.
#   image_size PNG                 "W H"
#   image_varied PNG               true unless the image is (nearly) one colour
#   has_colour PNG X Y "R G B"     true when a pixel within 2 of X,Y is near the colour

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
