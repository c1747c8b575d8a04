#!/bin/sh
# Ardour 7, headless (ardour7-lua, "None (Dummy)" backend): a mono track
# bounced through our LV2 plugin and through our VST3 plugin must equal,
# bit for bit, `gatecomp process` of the same take with the same settings or
# preset; with a lookahead, in a session reopened, Ardour's bounce
# compensates the latency the plugin reports, and equals the tool's output,
# which is aligned with the take.
# usage: ardour_test.sh LV2_BUNDLE VST3_DIR AUDIO_TOOL GATECOMP WORKDIR
# Exits 77 (skipped) when Ardour is not installed.
set -e
lv2_bundle=$(realpath "$1")
vst3_dir=$(realpath "$2")
tool=$3
gatecomp=$4
work=$5
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v ardour7-lua > /dev/null || [ ! -x /usr/lib/ardour7/ardour-vst3-scanner ]; then
    echo "SKIP: Ardour 7 is not installed (Debian package ardour; tools/install-deps.sh installs it)"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work/home"
# Ardour's configuration and plugin caches stay inside the work directory.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export LV2_PATH=$(dirname "$lv2_bundle") VST3_PATH="$vst3_dir"
export GATECOMP_ARDOUR_SESSION="$work/session" GATECOMP_ARDOUR_FRAMES=24000
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Runs ardour7-lua on a script, ending it by its process id if it hangs;
# MODE (optional): the script's mode, GATECOMP_ARDOUR_SAVE_ONLY or
# GATECOMP_ARDOUR_REOPEN, set for this run alone. How it ended is left in
# ardour_status for ardour_error.
ardour() {  # SCRIPT LOG [MODE]
    ardour_status=0
    if [ -n "$3" ]; then
        env "$3=1" ardour7-lua "$1" > "$2" 2>&1 &
    else
        ardour7-lua "$1" > "$2" 2>&1 &
    fi
    pid=$!
    waited=0
    while kill -0 $pid 2> /dev/null && [ $waited -lt 240 ]; do
        sleep 0.5
        waited=$((waited + 1))
    done
    if kill -0 $pid 2> /dev/null; then
        kill $pid
        wait $pid 2> /dev/null || true
        ardour_status="still running after 120 s, and ended"
        return 1
    fi
    wait $pid || ardour_status=$?
    [ "$ardour_status" = 0 ]
}

# gatecomp process of the take into $work/cli.wav: CASE (for the message)
# and the tool's options; a failure is named as the tool's, not Ardour's.
cli_output() {  # CASE OPTIONS...
    what=$1
    shift
    rm -f "$work/cli.wav"
    "$gatecomp" process "$work/take.wav" "$work/cli.wav" --dist "$lv2_bundle/deliverables" "$@" \
        > "$work/cli.log" 2>&1 && return 0
    cat "$work/cli.log"
    fail "$what: gatecomp process $* failed: nothing to compare Ardour's bounce with"
    return 1
}

# What failed in the last run of ardour(): the error its script raised (the
# last "Error: FILE:LINE: " line of LOG), or how ardour7-lua ended.
ardour_error() {  # LOG
    why=$(sed -n 's/^Error: [^:]*:[0-9]*: //p' "$1" | tail -n 1)
    echo "${why:-ardour7-lua ended with status $ardour_status without an error of its script (its log is above)}"
}

# luasession does not scan for VST3 plugins: fill Ardour's cache first.
for bundle in "$vst3_dir"/gatecomp-mono.vst3; do
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$bundle" > "$work/scan.log" 2>&1 ||
        { cat "$work/scan.log"; fail "the VST3 scanner refused $bundle"; }
done

"$tool" make "$work/take.wav" 1 float $GATECOMP_ARDOUR_FRAMES
ardour "$here/ardour_session.lua" "$work/session.log" ||
    { cat "$work/session.log"; echo "FAIL: making the session: $(ardour_error "$work/session.log")"; exit 1; }
source=$(sed -n 's/^SOURCE //p' "$work/session.log")
[ -f "$source" ] || { cat "$work/session.log"; echo "FAIL: the new session names no region source file (SOURCE)"; exit 1; }
cp "$work/take.wav" "$source"
rm -rf "$work/session/peaks"/*

# Settings Ardour passes unchanged: it hands VST3 parameters to the plugin
# normalised to 0..1 in single precision, so the custom values are binary
# fractions of their ranges (the times large enough that the range's lower
# end of 0.00001 ms is lost in single precision). Ardour activates the LV2
# plugin before its parameters reach the control ports: the custom settings
# and the preset, each with a gate floor of its own, show that the first
# frames already run with them.
# The VST3 plugin maps its logarithmic controls (ratio and times)
# logarithmically, where no value but the ends is a binary fraction of the
# range: its custom settings leave the times out (the VST3 loader's test sets
# them in double precision) and take the ratio at its lower end.
custom_sets="0=-22.5 1=7.1875 2=3 4=625 6=312.5 7=-35 8=-87.5 10=312.5 11=1"
custom_cli="--threshold -22.5 --ratio 7.1875 --knee 3 --release 625 --detector-release 312.5
            --gate-threshold -35 --gate-floor -87.5 --gate-close 312.5 --output-gain 6"
custom_vst3_sets="0=-22.5 1=1 2=3 7=-35 8=-87.5 11=1"
custom_vst3_cli="--threshold -22.5 --ratio 1 --knee 3 --gate-threshold -35 --gate-floor -87.5 --output-gain 6"
. "$here/../lv2/tests/preset_values.sh"
preset=tight-gate
# Ardour numbers a plugin's parameters by its control ports in port order
# (the meters among them), as lv2info lists them.
parameters=$(lv2info urn:gatecomp:lv2:mono |
             awk '/^\tPort [0-9]+:/ { control = 0 } /#ControlPort/ { control = 1 }
                  /Symbol:/ { if (control) print $2, n++ }')
preset_sets=$({ echo "$parameters" | sed 's/^/parameter /'
                preset_values "$lv2_bundle/presets.ttl" "urn:gatecomp:lv2:mono:preset:$preset"; } |
              awk '$1 == "parameter" { index_of[$2] = $3; next } { printf "%d=%s ", index_of[$1], $2 }')
[ -n "$preset_sets" ] || { echo "FAIL: no values for preset $preset"; exit 1; }
# The LV2 plugins' gate detector defaults to shared, not to the tool's peak:
# an LV2 host fills a control port that a session of release 1.1 holds no
# value for with its default, so the default is the value such a session
# stands for. LV2 settings that leave it alone are the tool's with
# --gate-detector shared (the VST3 plugin defaults to peak, as the tool).
lv2_defaults="--gate-detector shared"
case_number=0
while read -r kind plugin settings; do
    [ -n "$kind" ] || continue
    case_number=$((case_number + 1))
    sets= cli=
    [ "$kind" = LV2 ] && cli=$lv2_defaults
    case $settings in
        custom) sets=$custom_sets cli="$cli $custom_cli"
                [ "$kind" = VST3 ] && sets=$custom_vst3_sets cli=$custom_vst3_cli ;;
        preset) sets=$preset_sets cli="--preset $preset" ;;
    esac
    export GATECOMP_ARDOUR_TYPE=$kind GATECOMP_ARDOUR_PLUGIN="$(echo "$plugin" | tr '_' ' ')"
    export GATECOMP_ARDOUR_SETS="$sets" GATECOMP_ARDOUR_NAME="bounce$case_number"
    log="$work/bounce$case_number.log"
    if ! ardour "$here/ardour_bounce.lua" "$log"; then
        cat "$log"
        fail "$kind $settings: $(ardour_error "$log")"
        continue
    fi
    bounced=$(sed -n 's/^BOUNCED //p' "$log")
    # shellcheck disable=SC2086
    cli_output "$kind $settings" $cli || continue
    if "$tool" same "$bounced" "$work/cli.wav"; then :; else
        cat "$log"
        fail "$kind $settings: Ardour's bounce is not the output of gatecomp process"
    fi
done <<CASES
LV2  urn:gatecomp:lv2:mono                  defaults
LV2  urn:gatecomp:lv2:mono                  custom
LV2  urn:gatecomp:lv2:mono                  preset
VST3 Guitar_gate_and_compressor_(mono)      defaults
VST3 Guitar_gate_and_compressor_(mono)      custom
CASES
# Set while the plugin has never run, saved at once, reopened, bounced: the
# reopened session sounds as set (the state the plugin saved beside Ardour's
# own entries is restored last, so it must hold the settings too). The
# values are checked against those set, then given to gatecomp process as
# the plugin reports them.
reopen_settings="gate_threshold -45 gate-threshold
gate_floor -80 gate-floor
gate_hysteresis 6 gate-hysteresis
key_high_pass_on 1 -
key_high_pass 150 key-high-pass
make_up 3 make-up
mix 75 mix"
reopen_sets=$({ echo "$parameters" | sed 's/^/parameter /'; echo "$reopen_settings"; } |
              awk '$1 == "parameter" { index_of[$2] = $3; next } { printf "%d=%s ", index_of[$1], $2 }')
count=$(echo "$parameters" | wc -l)
# One case of a session set on a plugin that never ran, saved at once and
# reopened (which bounces): KIND SETS LOG_PREFIX. The session before the
# case is kept in session.saved; $log names the reopening's log, $failed_log
# the log of the run that failed.
save_and_reopen() {
    plugin=urn:gatecomp:lv2:mono
    [ "$1" = VST3 ] && plugin="Guitar gate and compressor (mono)"
    case_number=$((case_number + 1))
    export GATECOMP_ARDOUR_TYPE=$1 GATECOMP_ARDOUR_PLUGIN="$plugin" GATECOMP_ARDOUR_SETS="$2"
    export GATECOMP_ARDOUR_NAME="bounce$case_number" GATECOMP_ARDOUR_COUNT=$count
    rm -rf "$work/session.saved" && cp -a "$work/session" "$work/session.saved"
    log="$work/$3$case_number.log"
    failed_log=$log.save
    ardour "$here/ardour_bounce.lua" "$log.save" GATECOMP_ARDOUR_SAVE_ONLY || return 1
    failed_log=$log
    ardour "$here/ardour_bounce.lua" "$log" GATECOMP_ARDOUR_REOPEN
}
for kind in LV2 VST3; do
    if ! save_and_reopen $kind "$reopen_sets" reopen; then
        cat "$log.save" "$log" 2> /dev/null || true  # the second run may not have begun
        fail "$kind set, saved at once and reopened: $(ardour_error "$failed_log")"
        rm -rf "$work/session" && mv "$work/session.saved" "$work/session"
        continue
    fi
    cli=$([ $kind = LV2 ] && echo "$lv2_defaults"
          { echo "$parameters" | sed 's/^/parameter /'; sed -n 's/^VALUE /value /p' "$log"
            echo "$reopen_settings" | sed 's/^/setting /'; } |
          awk '$1 == "parameter" { index_of[$2] = $3; next }
               $1 == "value" { value[$2] = $3; next }
               { v = value[index_of[$2]]; d = v - $3; if (d < 0) d = -d
                 if (d > 1e-3 * ($3 < 0 ? -$3 : ($3 > 1 ? $3 : 1))) printf "MISMATCH %s=%s(set %s) ", $2, v, $3
                 if ($4 != "-") printf "--%s %s ", $4, v }')
    bounced="$work/reopened$case_number.wav"
    cp "$(sed -n 's/^BOUNCED //p' "$log")" "$bounced" 2> /dev/null || true
    rm -rf "$work/session" && mv "$work/session.saved" "$work/session"
    case $cli in
        *MISMATCH*) fail "$kind set, saved at once and reopened: the reopened plugin holds other values: $cli"
                    continue ;;
    esac
    # shellcheck disable=SC2086
    cli_output "$kind set, saved at once and reopened" $cli || continue
    if "$tool" same "$bounced" "$work/cli.wav"; then :; else
        fail "$kind set, saved at once and reopened: the bounce is not the output of gatecomp process $cli"
    fi
done
# A lookahead of 2 ms (96 frames, which the plugin reports as its latency)
# with the peak gate detector, set, saved and reopened: Ardour reads the
# latency as it opens the session, and its bounce compensates it as its
# export does (the output starts that much later and runs that much past the
# range), so it is the take's length and `gatecomp process --lookahead 2`,
# which aligns the output with the input.
index_of() {  # SYMBOL: its parameter index
    echo "$parameters" | awk -v symbol="$1" '$1 == symbol { print $2 }'
}
lookahead_sets="$(index_of lookahead)=2 $(index_of gate_detector)=1"
for kind in LV2 VST3; do
    if ! save_and_reopen $kind "$lookahead_sets" lookahead; then
        cat "$log.save" "$log" 2> /dev/null || true  # the second run may not have begun
        fail "$kind lookahead: $(ardour_error "$failed_log")"
    else
        grep -q '^LATENCY 96$' "$log" || fail "$kind lookahead: Ardour reads the latency as $(sed -n 's/^LATENCY //p' "$log")"
        cli_output "$kind lookahead" --lookahead 2 --gate-detector peak &&
            { "$tool" same "$(sed -n 's/^BOUNCED //p' "$log")" "$work/cli.wav" ||
              fail "$kind lookahead 2 ms, reopened: Ardour's compensated bounce is not gatecomp process --lookahead 2"; }
    fi
    rm -rf "$work/session" && mv "$work/session.saved" "$work/session"
done
# Sessions saved by release 1.1.0 (fixtures/, made by fixtures/make_sessions.sh
# with that release's plugins): this build's plugin, reopening the session,
# bounces the take exactly as 1.1.0 did. The plugin's element of the saved
# session goes into a session of the test's own, at the top of the track.
for fixture in "$here"/fixtures/session-*.xml; do
    [ -f "$fixture" ] || continue
    name=$(basename "$fixture" .xml)
    expected="$here/fixtures/bounce-${name#session-}.wav"
    case_number=$((case_number + 1))
    rm -rf "$work/session.saved" && cp -a "$work/session" "$work/session.saved"
    # Before the track's fader; the session's id counter past every id the element uses.
    awk -v fixture="$fixture" '
        /<Route / { in_take = ($0 ~ / name="take"/) }
        in_take && /<Processor / && / type="amp"/ && !done { while ((getline line < fixture) > 0) print line; done = 1 }
        { if (!counted && sub(/id-counter="[0-9]*"/, "id-counter=\"1000000\"")) counted = 1; print }
        END { if (!done) exit 1 }' "$work/session.saved/session.ardour" > "$work/session/session.ardour" ||
        { fail "$name: no track to put the plugin on"; continue; }
    export GATECOMP_ARDOUR_NAME="bounce$case_number" GATECOMP_ARDOUR_COUNT=$count
    log="$work/old$case_number.log"
    if ! ardour "$here/ardour_bounce.lua" "$log" GATECOMP_ARDOUR_REOPEN; then
        cat "$log"
        fail "$name: reopening the session: $(ardour_error "$log")"
    elif ! "$tool" same "$(sed -n 's/^BOUNCED //p' "$log")" "$expected"; then
        fail "$name: reopened by this build, the session does not sound as it did in the release that saved it"
    fi
    rm -rf "$work/session" && mv "$work/session.saved" "$work/session"
done
[ $failed -eq 0 ] || exit 1
echo "Ardour 7: bounces through the LV2 and the VST3 plugin are bit-identical to gatecomp process," \
     "also after the settings were saved before the plugin ran and the session reopened, and sessions" \
     "saved by 1.1.0 sound as they did"
