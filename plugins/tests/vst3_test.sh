#!/bin/sh
# The VST3 plugins in our VST3 loader (vst3_loader.cpp): both bundles list
# their plugin, its parameters (the program list, the LV2 plugins' controls in
# their order, the enabled control as the host's bypass, flagged and
# inverted, the meters), a main and a side-chain (auxiliary) input bus, no
# latency by default (a lookahead's, told to the host) and no tail; a file
# run through each in 256-frame process() calls,
# with parameters sent as parameter changes or a program (preset) loaded
# through the controller, equals `gatecomp process` bit for bit; keyed through
# the side-chain bus, `gatecomp process --key`; bypassed by the host,
# `gatecomp process --bypass`.
# usage: vst3_test.sh LOADER VST3_DIR AUDIO_TOOL GATECOMP LV2_BUNDLE WORKDIR
#   LOADER may be a command with arguments ("wine loader.exe").
set -e
loader=$1
bundles=$2
tool=$3
gatecomp=$4
lv2_bundle=$(realpath "$5")
work=$6
mkdir -p "$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# gatecomp process of the take into $work/cli.wav with OPTIONS; a failure is
# named as the tool's, not taken for the plugin's output differing.
cli_output() {  # OPTIONS...
    rm -f "$work/cli.wav"
    "$gatecomp" process "$work/take.wav" "$work/cli.wav" --dist "$lv2_bundle/deliverables" "$@" > "$work/cli.log" 2>&1 ||
        { cat "$work/cli.log"; fail "gatecomp process $* failed: nothing to compare the plugin's output with"; }
}

status=0
$loader "$bundles/gatecomp-mono.vst3" "$bundles/gatecomp-stereo.vst3" > "$work/list.raw" || status=$?
tr -d '\r' < "$work/list.raw" > "$work/list"
# Every check below reads the list: without one, they would only guess.
[ $status -eq 0 ] || { cat "$work/list"; echo "FAIL: the loader did not list the bundles (status $status)"; exit 1; }
for name in "Guitar gate and compressor (mono)" "Guitar gate and compressor (linked stereo)"; do
    grep -qF "class \"$name\" Audio Module Class" "$work/list" || fail "no plugin \"$name\""
done
presets=$("$gatecomp" presets | awk '/^[^ ]/ { print $1 }')
count=$(echo "$presets" | wc -w)
[ "$(grep -c "^param 0 \"Current Program\" min 0 max $count default 0 program\$" "$work/list")" -eq 2 ] ||
    fail "no program list of the defaults and the $count presets"
# The controls, in order, with the names, ranges and defaults of the LV2
# plugin's control ports; then the three meters.
if command -v lv2info > /dev/null; then
    LV2_PATH=$(dirname "$lv2_bundle") lv2info urn:gatecomp:lv2:mono |
        awk '/^\tPort [0-9]+:/ { control = 0; input = 0 } /ControlPort/ { control = 1 } /InputPort/ { input = 1 }
             /Name:/ { name = $0; sub(/.*Name: */, "", name) } /Minimum:/ { lo = $2 } /Maximum:/ { hi = $2 }
             /Default:/ { if (control && input) printf "%s|%g|%g|%g\n", name, lo, hi, $2 }' |
        sed 's/^Enabled|0|1|1$/Bypass|0|1|0/; s/^Gate detector|0|1|0$/Gate detector|0|1|1/' > "$work/lv2.params"
    awk -F'"' '/^bundle / { n++ } n == 1 && /^param / && $3 !~ / (program|readonly)$/ {
                   split($3, f, " "); printf "%s|%g|%g|%g\n", $2, f[2], f[4], f[6] }' "$work/list" > "$work/vst3.params"
    cmp -s "$work/lv2.params" "$work/vst3.params" ||
        { fail "VST3 parameters differ from the LV2 controls:"; diff "$work/lv2.params" "$work/vst3.params" || true; }
fi
# (The LV2 gate detector defaults to shared, the sound of sessions saved
# before it existed, which an LV2 host fills a port a session lacks with; a
# new VST3 instance takes the peak detector.)
# The parameter ids are the places in the list, as in release 1.1.0 (whose
# sessions hold them), but for the latency's hidden parameter, listed last
# under an id of its own.
for list_index in 1 2; do
    awk -v n=$list_index '/^bundle / { b++ } b == n && /^param-id / { print $2, $3 }' "$work/list" > "$work/ids"
    last=$(($(wc -l < "$work/ids") - 1))
    awk -v last=$last '$1 != last && $1 != $2 { bad = 1 } $1 == last && $2 <= last { bad = 1 } END { exit bad }' "$work/ids" ||
        fail "bundle $list_index: parameter ids: $(tr '\n' ' ' < "$work/ids")"
    [ "$(awk -v n=$list_index '/^bundle / { b++ } b == n && /^param / { p = $0 } END { print p }' "$work/list")" = \
      "param $last \"Latency\" min 0 max 3.84e+06 default 0 readonly" ] || fail "bundle $list_index: the latency is not listed last"
done
# The meters start at their rest: silence for the levels, no gain.
for meter in "Input peak|-240" "Envelope peak|-240" "Gain|0" "Gate level|-240"; do
    [ "$(grep -c "^param [0-9]* \"${meter%|*}\" min -240 max 24 default ${meter#*|} readonly\$" "$work/list")" -eq 2 ] ||
        fail "meter ${meter%|*}"
done
# What a VST3 host shows: each value with the editor's text and unit (read
# back as the same value), defaults that read back as written, and the
# logarithmic controls halfway along a host's slider at the geometric middle
# of their range. Written out by hand from the controls as documented.
while IFS='|' read -r title default_text middle middle_text; do
    [ -n "$title" ] || continue
    line=$(grep -F "text \"$title\" " "$work/list" | head -n 1)
    echo "$line" | awk -v dt="$default_text" -v m="$middle" -v mt="$middle_text" -F'"' '
        { if ($4 != dt || $6 != mt) bad = 1
          n = split($0, w, " "); for (i = 1; i <= n; i++) { if (w[i] == "default") def = w[i + 1]; if (w[i] == "back") back = w[i + 1]; if (w[i] == "middle") mid = w[i + 1] }
          e = def - back; if (e < 0) e = -e; if (e > 1e-6 * (def < 0 ? -def : def) + 1e-9) bad = 1
          d = mid - m; if (d < 0) d = -d; if (d > 1e-6 * (m < 0 ? -m : m) + 1e-9) bad = 1 }
        END { exit bad }' || fail "VST3 text of $title: $line, not default \"$default_text\", middle $middle \"$middle_text\""
done <<TEXTS
Compressor threshold|-18.0 dB|-60|-60.0 dB
Compressor ratio|4.0:1|10|10:1
Compressor attack|5.00 ms|0.316227762|316 µs
Detector attack|500 µs|0.316227762|316 µs
Gate close time|60.0 ms|0.316227762|316 µs
Output gain (6 dB steps)|+0.0 dB|15|+90.3 dB
Gate hold|off|0.141421354|141 µs
Key high-pass|100 Hz|316.227766|316 Hz
Key low-pass|5.00 kHz|2000|2.00 kHz
Mix|100 %|50|50 %
Bypass|off|0|off
TEXTS
grep '^param ' "$work/list" | grep -E 'default -?[0-9]+\.[0-9]{5,}' && fail "defaults that do not read back as written"
[ "$(grep -c '^latency 0 frames$' "$work/list")" -eq 2 ] || fail "latency reported"
[ "$(grep -c '^tail 0 frames$' "$work/list")" -eq 2 ] || fail "tail reported"
grep -q '^audio-in 0 .* channels 2 main$' "$work/list" || fail "stereo input"
for channels in 1 2; do
    grep -q "^audio-in 1 \"Side-chain\" channels $channels aux\$" "$work/list" || fail "$channels-channel side-chain bus"
done
# The host's bypass: one parameter per plugin, flagged, off by default.
[ "$(grep -c ' bypass$' "$work/list")" -eq 2 ] &&
    [ "$(grep -c '^param [0-9]* "Bypass" min 0 max 1 default 0 bypass$' "$work/list")" -eq 2 ] ||
    fail "no bypass parameter"
# A parameter's place in the list, by name.
index_of() {  # NAME
    awk -F'"' -v name="$1" '/^bundle / { n++ } n == 1 && /^param / && $2 == name { split($1, f, " "); print f[2]; exit }' \
        "$work/list"
}

# Parameter 1 is the first control (after the program list).
custom_sets="--set 1=-24 --set 2=6 --set 3=3 --set 4=2 --set 5=150 --set 6=1.5 --set 7=80 --set 8=-45
             --set 9=-80 --set 10=0.5 --set 11=40 --set 12=1"
custom_cli="--threshold -24 --ratio 6 --knee 3 --attack 2 --release 150 --detector-attack 1.5
            --detector-release 80 --gate-threshold -45 --gate-floor -80 --gate-open 0.5 --gate-close 40
            --output-gain 6"
for variant in mono stereo; do
    if [ $variant = mono ]; then channels=1; else channels=2; fi
    "$tool" make "$work/take.wav" $channels float 24000
    for settings in defaults custom; do
        sets= cli=
        [ $settings = defaults ] || { sets=$custom_sets cli=$custom_cli; }
        rm -f "$work/vst3.wav" "$work/cli.wav"
        # shellcheck disable=SC2086
        $loader "$bundles/gatecomp-$variant.vst3" --in "$work/take.wav" --out "$work/vst3.wav" $sets > /dev/null ||
            fail "$variant $settings: the loader exited with status $?"
        # shellcheck disable=SC2086
        cli_output $cli
        "$tool" same "$work/vst3.wav" "$work/cli.wav" || fail "$variant $settings: not the output of gatecomp process"
    done
    # Keyed through the side-chain bus from a file shorter than the take (as
    # wide as the plugin, and for the pair also a one-channel key), with the
    # richer chain's controls.
    key_widths=1
    [ $channels -eq 1 ] || key_widths="2 1"
    for width in $key_widths; do
        "$tool" make "$work/key$width.wav" "$width" float 9000
        rm -f "$work/vst3.wav" "$work/cli.wav"
        $loader "$bundles/gatecomp-$variant.vst3" --in "$work/take.wav" --out "$work/vst3.wav" --key "$work/key$width.wav" \
            --set "$(index_of "External key")=1" --set "$(index_of "Gate hysteresis")=6" \
            --set "$(index_of "Gate hold")=20" --set "$(index_of "Key high-pass on")=1" \
            --set "$(index_of "Key high-pass")=150" --set "$(index_of "Make-up gain")=2.5" \
            --set "$(index_of "Mix")=90" > /dev/null || fail "$variant keyed: the loader exited with status $?"
        cli_output --key "$work/key$width.wav" --gate-hysteresis 6 --gate-hold 20 --key-high-pass 150 --make-up 2.5 --mix 90
        "$tool" same "$work/vst3.wav" "$work/cli.wav" ||
            fail "$variant keyed from a $width-channel file: not the output of gatecomp process --key"
    done
    # The host's bypass on.
    rm -f "$work/vst3.wav" "$work/cli.wav"
    $loader "$bundles/gatecomp-$variant.vst3" --in "$work/take.wav" --out "$work/vst3.wav" \
        --set "$(index_of Bypass)=1" > /dev/null || fail "$variant bypassed: the loader exited with status $?"
    cli_output --bypass
    "$tool" same "$work/vst3.wav" "$work/cli.wav" || fail "$variant, the host's bypass on: not gatecomp process --bypass"
    # Normalised values past either end, infinite or NaN, as a careless host
    # may send them: the nearer end, NaN ignored (every output frame written,
    # which the loader checks over its poisoned buffers).
    rm -f "$work/vst3.wav" "$work/careful.wav"
    $loader "$bundles/gatecomp-$variant.vst3" --in "$work/take.wav" --out "$work/vst3.wav" \
        --set-normalised "$(index_of "Compressor ratio")=7" --set-normalised "$(index_of "Compressor threshold")=inf" \
        --set-normalised "$(index_of "Gate open time")=-3" --set-normalised "$(index_of "Make-up gain")=-inf" \
        --set-normalised "$(index_of "Mix")=1.5" --set-normalised "$(index_of "Output gain (6 dB steps)")=nan" \
        > /dev/null || fail "$variant, normalised values out of range: the loader exited with status $?"
    $loader "$bundles/gatecomp-$variant.vst3" --in "$work/take.wav" --out "$work/careful.wav" \
        --set-normalised "$(index_of "Compressor ratio")=1" --set-normalised "$(index_of "Compressor threshold")=1" \
        --set-normalised "$(index_of "Gate open time")=0" --set-normalised "$(index_of "Make-up gain")=0" \
        --set-normalised "$(index_of "Mix")=1" > /dev/null || fail "$variant, normalised ends: the loader exited with status $?"
    "$tool" same "$work/vst3.wav" "$work/careful.wav" ||
        fail "$variant, normalised values out of range: not like the ends of the ranges"
    # Latency: the lookahead's frames at the rate, told to the host by the
    # controller's restart (the processor reports it from process()), and 0
    # again when the lookahead goes back to 0.
    for case in "2|96" "7.5|360" "0|0"; do
        $loader "$bundles/gatecomp-$variant.vst3" --in "$work/take.wav" --set "$(index_of Lookahead)=${case%|*}" --latency \
            2> "$work/latency.err" > "$work/latency.raw" || fail "$variant latency: the loader exited with status $?"
        tr -d '\r' < "$work/latency.raw" > "$work/latency.out"
        told=$(sed -n 's/^host: //p' "$work/latency.err" | tr -d '\r')
        expected="latency changed to ${case#*|} frames"
        [ "${case#*|}" = 0 ] && expected=
        [ "$told" = "$expected" ] && grep -q "^latency ${case#*|} frames\$" "$work/latency.out" ||
            fail "$variant, lookahead ${case%|*} ms: told \"$told\", $(grep '^latency' "$work/latency.out"), not ${case#*|} frames"
    done
    # The programs after the defaults are the presets, in the tool's order.
    program=0
    for preset in $presets; do
        program=$((program + 1))
        rm -f "$work/vst3.wav" "$work/cli.wav"
        $loader "$bundles/gatecomp-$variant.vst3" --program $program --in "$work/take.wav" --out "$work/vst3.wav" \
            > /dev/null || fail "$variant program $program: the loader exited with status $?"
        cli_output --preset "$preset"
        "$tool" same "$work/vst3.wav" "$work/cli.wav" || fail "$variant program $program: not gatecomp process --preset $preset"
    done
done
[ $failed -eq 0 ] || exit 1
echo "VST3 plugins in our loader: listed, no latency or tail, bit-identical to gatecomp process, keyed and bypassed too"
