# Sourced by the editor tests: where the transfer curve must pass for a
# compressor threshold T, the other settings at their defaults (ratio 4:1,
# knee 6 dB, gate at -50 dB): input levels and their output levels, in dB.
curve_points() {  # threshold
    awk -v t="$1" 'BEGIN { n = split("-44 -36 -28 -2 0", x, " ");
        for (i = 1; i <= n; i++) { o = x[i]; if (2 * (x[i] - t) > 6) o = t + (x[i] - t) / 4;
            else if (2 * (x[i] - t) >= -6) o = x[i] - 0.75 * (x[i] - t + 3) ^ 2 / 12; print x[i], o } }'
}

# check_curve PNG THRESHOLD LABEL PROBE WIDTH HEIGHT: calls fail for each
# point of the curve the screenshot does not show.
check_curve() {
    image_varied "$1" || fail "$3: the screenshot is blank"
    curve_points "$2" | while read -r in out; do
        xy=$("$4" "$5" "$6" plot "$in" "$out")
        has_colour "$1" ${xy% *} ${xy#* } "$("$4" colour)" || { echo "no curve at input $in dB, output $out dB (pixel $xy)"; }
    done > "$1.misses"
    [ ! -s "$1.misses" ] || fail "$3: $(cat "$1.misses")"
}
