#!/bin/sh
# The CLAP plugins in our CLAP host (clap_host.cpp): their parameters are the
# LV2 plugins' controls, with the ids of the LV2 control ports' order, the
# enabled control as the host's bypass (flagged, inverted); their output
# equals `gatecomp process` bit for bit with the same settings, presets and
# block size, and keyed through the side-chain port `gatecomp process --key`
# (the host's bypass: `--bypass`), with a lookahead delayed by the latency
# the plugin reports and tells the host as CLAP asks; states saved by
# release 1.1.0 sound as they did; a careless host (values
# that are not numbers or out of range, blocks longer than announced, empty
# blocks, unconnected buffers, reactivation at another rate, state restored in
# another process, an unconnected side-chain or none passed at all) gets a
# safe plugin and the same sound.
# usage: clap_test.sh HOST CLAP_DIR AUDIO_TOOL GATECOMP LV2_BUNDLE WORKDIR
#   HOST may be a command with arguments ("wine host.exe"), CLAP_DIR holds
#   gatecomp-mono.clap and gatecomp-stereo.clap.
set -e
host=$1
plugins=$2
tool=$3
gatecomp=$4
lv2_bundle=$(realpath "$5")
work=$6
mkdir -p "$work"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lv2/tests/preset_values.sh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The parameters as the host lists them: symbol, minimum, maximum, default.
for variant in mono stereo; do
    $host "$plugins/gatecomp-$variant.clap" --list | tr -d '\r' > "$work/$variant.list"
    grep -q "^latency 0 frames\$" "$work/$variant.list" || fail "$variant reports latency"
    grep -q "^tail none\$" "$work/$variant.list" || fail "$variant reports a tail"
    grep -q "^state yes\$" "$work/$variant.list" || fail "$variant has no state"
done
channels_of() { sed -n "s/^audio-$2 0 .* channels \\([0-9]*\\) main type $3\$/\\1/p" "$work/$1.list"; }
[ "$(channels_of mono in mono)$(channels_of mono out mono)" = 11 ] || fail "mono ports"
[ "$(channels_of stereo in stereo)$(channels_of stereo out stereo)" = 22 ] || fail "stereo ports"
# The side-chain: a second input port, not the main one, as wide as the audio.
grep -q '^audio-in 1 "Side-chain" channels 1 type mono$' "$work/mono.list" || fail "mono side-chain port"
grep -q '^audio-in 1 "Side-chain" channels 2 type stereo$' "$work/stereo.list" || fail "stereo side-chain port"
# What a host shows of the plugin: maker, version, address, description and
# features; every control filed under the editor's group, and its text at
# both ends and its default with the editor's units, read back as the same
# value. The expected texts are written out here, from the controls as the
# README documents them.
version=$("$gatecomp" --version 2> /dev/null | awk '{ print $NF; exit }')
for variant in mono stereo; do
    width=$variant
    grep -q "^descriptor vendor \"gatecomp\" version \"$version\" url \"https://[^\"]*\" description \"Noise gate and compressor for electric guitar[^\"]*\" features audio-effect compressor gate $width\$" \
        "$work/$variant.list" || fail "$variant: the descriptor: $(grep '^descriptor' "$work/$variant.list")"
done
sed -n 's/^text //p' "$work/mono.list" > "$work/texts"
while read -r symbol group minimum default maximum; do
    [ -n "$symbol" ] || continue
    expected="$symbol module \"$group\" | $minimum | $default | $maximum"
    line=$(grep "^$symbol " "$work/texts" | sed 's/ | [^"]*"/ | "/g; s/" [-0-9.e+]*$/"/; s/" [-0-9.e+]* |/" |/g')
    [ "$line" = "$(echo "$expected" | tr '_' ' ' | sed "s/^$(echo "$symbol" | tr '_' ' ')/$symbol/")" ] ||
        fail "CLAP text of $symbol: $(grep "^$symbol " "$work/texts"), not $expected"
done <<TEXTS
comp_threshold   Compressor "-120.0_dB"  "-18.0_dB"  "0.0_dB"
comp_ratio       Compressor "1.0:1"      "4.0:1"     "100:1"
comp_knee        Compressor "0.0_dB"     "6.0_dB"    "48.0_dB"
comp_attack      Compressor "0.01_µs"    "5.00_ms"   "10.00_s"
comp_release     Compressor "0.01_µs"    "120_ms"    "10.00_s"
detector_attack  Detector   "0.01_µs"    "500_µs"    "10.00_s"
detector_release Detector   "0.01_µs"    "50.0_ms"   "10.00_s"
gate_threshold   Gate       "-140.0_dB"  "-50.0_dB"  "0.0_dB"
gate_floor       Gate       "-140.0_dB"  "-70.0_dB"  "0.0_dB"
gate_open        Gate       "0.01_µs"    "1.00_ms"   "10.00_s"
gate_close       Gate       "0.01_µs"    "60.0_ms"   "10.00_s"
output_gain      Output     "+0.0_dB"    "+0.0_dB"   "+180.6_dB"
gate_hysteresis  Gate       "0.0_dB"     "3.0_dB"    "20.0_dB"
gate_hold        Gate       "off"        "off"       "2.00_s"
key_high_pass_on Key        "off"        "off"       "on"
key_high_pass    Key        "20_Hz"      "100_Hz"    "5.00_kHz"
key_low_pass_on  Key        "off"        "off"       "on"
key_low_pass     Key        "200_Hz"     "5.00_kHz"  "20.00_kHz"
key_listen       Key        "off"        "off"       "on"
key_external     Key        "off"        "off"       "on"
make_up          Output     "-24.0_dB"   "0.0_dB"    "24.0_dB"
mix              Output     "0_%"        "100_%"     "100_%"
dpf_bypass       Output     "off"        "off"       "on"
gate_detector    Gate       "shared"     "peak"      "peak"
lookahead        Detector   "0_µs"       "0_µs"      "10.0_ms"
TEXTS
# Each text reads back as the value it was made from (to the float the
# parameter holds).
awk '{ n = split($0, part, " [|] "); for (i = 2; i <= n; i++) { split(part[i], w, " ")
         if (part[i] ~ /unreadable/) { print $1 ": unreadable text"; continue }
         v = w[1]; b = w[length(w)]; d = v - b; if (d < 0) d = -d
         if (d > 1e-6 * (v < 0 ? -v : v) + 1e-9) print $1 ": " v " reads back as " b } }' "$work/texts" > "$work/texts.bad"
[ -s "$work/texts.bad" ] && fail "CLAP texts that do not read back: $(cat "$work/texts.bad")"
# The host's bypass: one parameter, flagged, off by default.
for variant in mono stereo; do
    [ "$(grep -c ' bypass$' "$work/$variant.list")" -eq 1 ] &&
        grep -q '^param [0-9]* dpf_bypass "Bypass" min 0 max 1 default 0 automatable stepped bypass$' \
            "$work/$variant.list" || fail "$variant: no bypass parameter"
done
if command -v lv2info > /dev/null; then
    # The LV2 control ports, with the enabled control as the host's bypass
    # (on when the plugin is bypassed: 1 - enabled). The LV2 gate detector
    # defaults to shared, the sound of sessions saved before it existed (an
    # LV2 host fills a port a session lacks with the default); a new CLAP
    # instance takes the peak detector. LV2 reports its latency through a
    # port; CLAP through its latency extension.
    LV2_PATH=$(dirname "$lv2_bundle") lv2info urn:gatecomp:lv2:mono |
        sed 's/Symbol:\( *\)enabled$/Symbol:\1dpf_bypass/' | grep -v 'Symbol: *latency$' > "$work/lv2info"
    awk '/Symbol:/ { s = $2 } /Minimum:/ { lo = $2 } /Maximum:/ { hi = $2 }
         /Default:/ { d = $2; if (s == "dpf_bypass") d = 1 - d; if (s == "gate_detector" && d == 0) d = 1
                      printf "%s %g %g %g\n", s, lo, hi, d }' \
        "$work/lv2info" | grep -v -E '^(input_peak|envelope_peak|gain|gate_level) ' | sort > "$work/lv2.params"
    awk '$1 == "param" && $0 !~ / readonly/ {
             for (i = 4; i < NF; i++) { if ($i == "min") lo = $(i + 1); if ($i == "max") hi = $(i + 1); if ($i == "default") d = $(i + 1) }
             printf "%s %g %g %g\n", $3, lo, hi, d }' "$work/mono.list" | sort > "$work/clap.params"
    cmp -s "$work/lv2.params" "$work/clap.params" ||
        { fail "CLAP parameters differ from the LV2 controls:"; diff "$work/lv2.params" "$work/clap.params" || true; }
    # A parameter's id is its control port's place among the LV2 plugin's
    # control ports (the meters among them), which saved sessions keep.
    awk '/^\tPort [0-9]+:/ { control = 0 } /#ControlPort/ { control = 1 }
         /Symbol:/ { if (control) print n++, $2 }' "$work/lv2info" > "$work/lv2.ids"
    awk '$1 == "param" { print $2, $3 }' "$work/mono.list" > "$work/clap.ids"
    cmp -s "$work/lv2.ids" "$work/clap.ids" ||
        { fail "CLAP parameter ids are not the LV2 control ports' order:"; diff "$work/lv2.ids" "$work/clap.ids" || true; }
fi

# The words of a "|"-separated case, SYMBOL=min and SYMBOL=max replaced by
# that end of the parameter's range as the host lists it.
range_ends() {  # CASE
    echo "$1" | tr '|' '\n' | while read -r word; do
        case $word in
            *=min | *=max)
                awk -v symbol="${word%=*}" -v end="${word#*=}" '
                    $1 == "param" && $3 == symbol { for (i = 4; i < NF; i++) if ($i == end) print symbol "=" $(i + 1) }
                ' "$work/mono.list" ;;
            *) echo "$word" ;;
        esac
    done
}

# run NAME VARIANT HOST_OPTIONS...: the plugin's output in $work/NAME.wav.
# Under a loaded machine Wine now and then fails to start a program at all
# ("ShellExecuteEx failed"), before any of it runs: that start is tried once
# more; any other failure of the host fails the case.
run() {
    name=$1 variant=$2
    shift 2
    for attempt in 1 2; do
        rm -f "$work/$name.wav"
        if $host "$plugins/gatecomp-$variant.clap" --in "$work/take-$variant.wav" --out "$work/$name.wav" "$@" \
            2> "$work/$name.err"; then
            cat "$work/$name.err" >&2
            return
        fi
        cat "$work/$name.err" >&2
        grep -q "ShellExecuteEx failed" "$work/$name.err" && [ "$attempt" = 1 ] || break
        echo "($name: Wine did not start the host; starting it once more)" >&2
    done
    fail "$name: the host failed"
}
same() {  # A B what
    if ! "$tool" same "$work/$1.wav" "$work/$2.wav" > "$work/same.log" 2>&1; then
        fail "$3"
        cat "$work/same.log"
    fi
}

custom_sets="--set comp_threshold=-24 --set comp_ratio=6 --set comp_knee=3 --set comp_attack=2
             --set comp_release=150 --set detector_attack=1.5 --set detector_release=80 --set gate_threshold=-45
             --set gate_floor=-80 --set gate_open=0.5 --set gate_close=40 --set output_gain=1"
custom_cli="--threshold -24 --ratio 6 --knee 3 --attack 2 --release 150 --detector-attack 1.5
            --detector-release 80 --gate-threshold -45 --gate-floor -80 --gate-open 0.5 --gate-close 40
            --output-gain 6"
presets=$("$gatecomp" presets | awk '/^[^ ]/ { print $1 }')
[ -n "$presets" ] || fail "gatecomp presets lists none"

for variant in mono stereo; do
    if [ $variant = mono ]; then channels=1; else channels=2; fi
    "$tool" make "$work/take-$variant.wav" $channels float 24000
    cli() {  # NAME BLOCK OPTIONS...
        name=$1 block=$2
        shift 2
        rm -f "$work/$name.wav"
        "$gatecomp" process "$work/take-$variant.wav" "$work/$name.wav" --dist "$lv2_bundle/deliverables" \
            --block "$block" "$@" > /dev/null 2>&1 || fail "gatecomp process $*"
    }
    # Same as the tool: defaults and custom settings at two block sizes.
    for block in 256 64; do
        run clap $variant --block $block
        cli cli $block
        same clap cli "$variant, defaults, $block-frame blocks: not the output of gatecomp process"
        # shellcheck disable=SC2086
        run clap $variant --block $block $custom_sets
        # shellcheck disable=SC2086
        cli cli $block $custom_cli
        same clap cli "$variant, custom settings, $block-frame blocks: not the output of gatecomp process"
    done
    for preset in $presets; do
        # The preset's enabled value goes to the host's bypass, inverted.
        sets=$(preset_values "$lv2_bundle/presets.ttl" "urn:gatecomp:lv2:$variant:preset:$preset" |
               awk '$1 == "enabled" { $1 = "dpf_bypass"; $2 = 1 - $2 } { printf "--set %s=%s ", $1, $2 }')
        [ -n "$sets" ] || fail "no values for preset $preset"
        # shellcheck disable=SC2086
        run clap $variant $sets
        cli cli 256 --preset "$preset"
        same clap cli "$variant, preset $preset: not the output of gatecomp process --preset"
    done
    # The presets a CLAP host's preset browser finds: the defaults, then the
    # tool's presets by their labels, each for this plugin; loaded by the
    # host through its load key, a preset sounds as `gatecomp process
    # --preset`, and the plugin tells the host it was loaded.
    $host "$plugins/gatecomp-$variant.clap" --presets | tr -d '\r' > "$work/presets.list"
    grep -q "^preset-location \".*\" kind 1 factory\$" "$work/presets.list" || fail "$variant: no preset location in the plugin"
    grep -q "^preset 0 \"Defaults\" for clap:urn.gatecomp.$variant\$" "$work/presets.list" ||
        fail "$variant: the preset browser lists no defaults"
    key=0
    for preset in $presets; do
        key=$((key + 1))
        grep -q "^preset $key \".*\" for clap:urn.gatecomp.$variant\$" "$work/presets.list" ||
            fail "$variant: the preset browser lists no preset $key ($preset)"
        rm -f "$work/clap.wav"
        $host "$plugins/gatecomp-$variant.clap" --preset-load $key --in "$work/take-$variant.wav" --out "$work/clap.wav" \
            2> "$work/preset-load.log" || fail "$variant: loading preset $key ($preset) through preset-load"
        grep -q "^host: preset $key loaded" "$work/preset-load.log" || fail "$variant: preset $key loaded without telling the host"
        cli cli 256 --preset "$preset"
        same clap cli "$variant, preset $key ($preset) loaded by the host: not the output of gatecomp process --preset"
    done
    [ "$(grep -c '^preset ' "$work/presets.list")" -eq $((key + 1)) ] || fail "$variant: the preset browser's list: $(cat "$work/presets.list")"

    # The side-chain port, keyed from a file shorter than the take (as wide as
    # the plugin, and for the pair also a one-channel key, which keys both
    # channels), with the richer chain's controls: as gatecomp process --key.
    rich_sets="--set gate_hysteresis=6 --set gate_hold=20 --set key_high_pass_on=1 --set key_high_pass=150
               --set make_up=2.5 --set mix=90"
    rich_cli="--gate-hysteresis 6 --gate-hold 20 --key-high-pass 150 --make-up 2.5 --mix 90"
    key_widths=1
    [ $channels -eq 1 ] || key_widths="2 1"
    for width in $key_widths; do
        "$tool" make "$work/key$width.wav" "$width" float 9000
        # shellcheck disable=SC2086
        run keyed $variant --key "$work/key$width.wav" --set key_external=1 $rich_sets
        # shellcheck disable=SC2086
        cli cli 256 --key "$work/key$width.wav" $rich_cli
        same keyed cli "$variant, keyed from a $width-channel file: not the output of gatecomp process --key"
    done
    # The key is heard only with the external key on; with it on and the
    # side-chain unconnected (null buffers), the detector hears the input.
    # shellcheck disable=SC2086
    run unkeyed $variant $rich_sets
    if "$tool" same "$work/keyed.wav" "$work/unkeyed.wav" > /dev/null 2>&1; then
        fail "$variant: the key changes nothing"
    fi
    # shellcheck disable=SC2086
    run key-off $variant --key "$work/key$channels.wav" $rich_sets
    same key-off unkeyed "$variant, a key with the external key off: not the unkeyed output"
    # shellcheck disable=SC2086
    run key-unconnected $variant --set key_external=1 $rich_sets
    same key-unconnected unkeyed "$variant, external key on, side-chain unconnected: not the unkeyed output"
    # The host's bypass on is the tool's --bypass.
    run bypassed $variant --set dpf_bypass=1
    cli cli 256 --bypass
    same bypassed cli "$variant, the host's bypass on: not the output of gatecomp process --bypass"

    # A careless host: each case must sound like its careful twin, where
    # SYMBOL=min and SYMBOL=max stand for the ends of the range the host lists.
    run defaults $variant
    run custom $variant $custom_sets
    while read -r case careless careful; do
        [ -n "$case" ] || continue
        # shellcheck disable=SC2086
        run careless $variant $(echo "$careless" | tr '|' ' ')
        twin=$careful
        if [ "$careful" != defaults ]; then
            twin=careful
            # shellcheck disable=SC2086
            run careful $variant $(range_ends "$careful")
        fi
        same careless "$twin" "$variant, $case: not like its careful twin"
    done <<CASES
nan                --set|comp_ratio=nan|--set|gate_close=nan|--set|output_gain=nan          defaults
infinities         --set|comp_ratio=inf|--set|comp_threshold=-inf|--set|gate_open=inf      --set|comp_ratio=max|--set|comp_threshold=min|--set|gate_open=max
out-of-range       --set|comp_knee=1e30|--set|gate_open=-5|--set|output_gain=99|--set|detector_release=-1   --set|comp_knee=max|--set|gate_open=min|--set|output_gain=max|--set|detector_release=min
rounded-integer    --set|output_gain=0.6                                                     --set|output_gain=1
long-blocks        --block|4096|--max-block|64                                               --block|4096
empty-blocks       --zero-frames                                                             defaults
main-port-only     --main-port-only|--set|key_external=1                                     defaults
reactivated        --warmup-rate|96000|--rate|44100                                          --rate|44100
CASES
    # The rate matters (the last case ran at 44.1 kHz after 96 kHz), so the
    # reactivation case shows that the times follow it.
    if "$tool" same "$work/careless.wav" "$work/defaults.wav" > /dev/null 2>&1; then
        fail "$variant: 44.1 kHz sounds like 48 kHz"
    fi
    # Long blocks are no different from the tool's long blocks.
    run long $variant --block 4096 --max-block 64
    cli cli 4096
    same long cli "$variant, blocks longer than announced: not the output of gatecomp process --block 4096"

    # State saved in one process, restored in another.
    rm -f "$work/state"
    # shellcheck disable=SC2086
    $host "$plugins/gatecomp-$variant.clap" $custom_sets --in "$work/take-$variant.wav" --save-state "$work/state" ||
        fail "$variant: saving the state"
    run restored $variant --load-state "$work/state"
    same restored custom "$variant, restored state: not like the settings it was saved with"

    # Settings a host flushes while the plugin is not active, saved at once
    # (no block has run), restored in another process: as set, the host's
    # bypass too.
    # shellcheck disable=SC2086
    for flushed in "custom-rich|$custom_sets $rich_sets" "bypassed|--set dpf_bypass=1"; do
        twin=${flushed%%|*}
        rm -f "$work/state"
        # shellcheck disable=SC2086
        $host "$plugins/gatecomp-$variant.clap" --flush ${flushed#*|} --save-state "$work/state" ||
            fail "$variant: saving the state of flushed settings"
        [ "$twin" = custom-rich ] && run custom-rich $variant $custom_sets $rich_sets
        run restored $variant --load-state "$work/state"
        same restored "$twin" "$variant, flushed settings saved before a block ran ($twin), restored: not as set"
    done

    # Latency: none by default (the --list above); with a lookahead, its
    # frames at the rate (rounded), told to the host as CLAP lets it: as the
    # host activates the plugin. A change while active (the first block's
    # events, or later) asks the host to restart the plugin, which it does
    # after that block. Set while inactive (flushed), it is told at the
    # activation, with no restart.
    while read -r case rate options expected; do
        [ -n "$case" ] || continue
        # shellcheck disable=SC2086
        $host "$plugins/gatecomp-$variant.clap" --in "$work/take-$variant.wav" --rate "$rate" $(echo "$options" | tr '|' ' ') \
            --latency > "$work/latency.out" 2> "$work/latency.err" || fail "$variant latency, $case: the host failed"
        told=$( { sed -n 's/^host: //p' "$work/latency.err"; sed -n 's/^latency /now /p' "$work/latency.out"; } | tr -d '\r' |
               tr '\n' '|' | sed 's/|$//')
        [ "$told" = "$(echo "$expected" | tr '_' ' ')" ] || fail "$variant latency, $case: $told, not $expected"
    done <<CASES
defaults    48000 --set|lookahead=0                           now_0_frames
first-block 48000 --set|lookahead=2                           restarted_after_block_0|latency_changed_to_96_frames|now_96_frames
first-block 44100 --set|lookahead=2                           restarted_after_block_0|latency_changed_to_88_frames|now_88_frames
later-block 48000 --set|lookahead=2|--set-at|20:lookahead=7.5 restarted_after_block_0|latency_changed_to_96_frames|restarted_after_block_20|latency_changed_to_360_frames|now_360_frames
back-to-0   48000 --set|lookahead=2|--set-at|5:lookahead=0    restarted_after_block_0|latency_changed_to_96_frames|restarted_after_block_5|latency_changed_to_0_frames|now_0_frames
flushed     48000 --flush|--set|lookahead=2                   latency_changed_to_96_frames|now_96_frames
CASES
    # With the latency compensated (the lookahead set before the plugin is
    # activated), the output is `gatecomp process --lookahead`, which aligns
    # it with the input, with the gate detector either way.
    for detector in 1:peak 0:shared; do
        run lookahead $variant --flush --set lookahead=2 --set gate_detector=${detector%:*} --compensate 2> /dev/null
        cli cli 256 --lookahead 2 --gate-detector ${detector#*:}
        same lookahead cli "$variant, lookahead 2 ms, ${detector#*:} detector, compensated: not gatecomp process --lookahead 2"
    done

    # A state saved by release 1.1.0 (fixtures/make_clap_states.sh), which
    # holds no value for the controls added since, restored by this build:
    # that release's output, bit for bit (the controls added since take the
    # values that stand for its sound, not their defaults).
    "$tool" make "$work/short-$variant.wav" $channels float 12000
    rm -f "$work/restored.wav"
    $host "$plugins/gatecomp-$variant.clap" --load-state "$here/fixtures/clap-state-1.1.0-$variant" \
        --in "$work/short-$variant.wav" --out "$work/restored.wav" || fail "$variant: restoring the state of 1.1.0"
    "$tool" same "$work/restored.wav" "$here/fixtures/clap-1.1.0-$variant.wav" > "$work/same.log" 2>&1 ||
        { fail "$variant: a state saved by 1.1.0, restored, does not sound as 1.1.0 made it"; cat "$work/same.log"; }
    # A state saved now holds the new controls' values, away from their
    # defaults, and restores them (and their sound, and the latency).
    rm -f "$work/state"
    $host "$plugins/gatecomp-$variant.clap" --flush --set gate_detector=0 --set lookahead=3 --save-state "$work/state" ||
        fail "$variant: saving the state of the new controls"
    $host "$plugins/gatecomp-$variant.clap" --load-state "$work/state" --in "$work/short-$variant.wav" --values --latency \
        2> "$work/values.err" | tr -d '\r' > "$work/values"
    grep -q '^value gate_detector 0$' "$work/values" && grep -q '^value lookahead 3$' "$work/values" &&
        grep -q '^latency 144 frames$' "$work/values" ||
        { fail "$variant: a saved state of the new controls restores $(grep -E 'gate_detector|lookahead|^latency' "$work/values")"
          tail -n 5 "$work/values.err"; }
    run restored $variant --load-state "$work/state" --compensate 2> /dev/null
    cli cli 256 --lookahead 3 --gate-detector shared
    same restored cli "$variant, the new controls saved and restored: not gatecomp process --lookahead 3 --gate-detector shared"

    # Unconnected buffers: the host's guards and checks must hold.
    run unconnected-in $variant --null-input
    run unconnected-out $variant --null-output
    # Meters: finite, in dB, after a run.
    $host "$plugins/gatecomp-$variant.clap" --in "$work/take-$variant.wav" --values | tr -d '\r' > "$work/values"
    awk '$2 == "input_peak" || $2 == "envelope_peak" || $2 == "gain" || $2 == "gate_level" {
             n++; if (!($3 >= -240 && $3 <= 24)) bad = 1 }
         END { exit !(n == 4 && !bad) }' "$work/values" || fail "$variant meters: $(grep -E 'peak|gain |level' "$work/values")"
done

[ $failed -eq 0 ] || exit 1
echo "CLAP plugins in our host: bit-identical to gatecomp process, keyed through the side-chain too; a careless host gets a safe plugin"
