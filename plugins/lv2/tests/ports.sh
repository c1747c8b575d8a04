#!/bin/sh
# lv2info lists each plugin with the ports the bundle declares: its audio
# ports, one input control per plugin control of the host kit's control table
# (whose symbols the bundle's generator prints), the meters, the side-chain
# key inputs and the latency.
# usage: ports.sh BUNDLE BUNDLE_FILES_PROGRAM
bundle=$1
bundle=$(realpath "$bundle")
export LV2_PATH=$(dirname "$bundle")
. "$(dirname "$0")/preset_values.sh"
failed=0
check() {  # uri symbol...
    uri=$1
    shift
    info=$(lv2info "$uri" 2>&1)
    for symbol in "$@"; do
        if ! echo "$info" | grep -q "Symbol: *$symbol\$"; then
            echo "FAIL $uri: no port $symbol"
            failed=1
        fi
    done
    ports=$(echo "$info" | grep -c "Symbol:")
    [ "$ports" -eq $# ] || { echo "FAIL $uri: $ports ports, expected $#"; failed=1; }
}
# Every preset value lies within its port's range, so that no host clamps it.
check_presets() {  # uri
    info=$(lv2info "$1")
    presets=$(preset_names "$bundle/presets.ttl" "$1")
    [ -n "$presets" ] || { echo "FAIL $1: no presets"; failed=1; }
    for preset in $presets; do
        if ! { echo "$info" | awk '/Symbol:/ { s = $2 } /Minimum:/ { lo = $2 } /Maximum:/ { print "range", s, lo, $2 }'
               preset_values "$bundle/presets.ttl" "$1:preset:$preset"; } |
             awk -v preset="$preset" '
                 $1 == "range" { lo[$2] = $3 + 0; hi[$2] = $4 + 0; next }
                 !($1 in lo) || $2 + 0 < lo[$1] || $2 + 0 > hi[$1] {
                     print "FAIL preset " preset ": " $1 " " $2 " is not within the port range"; bad = 1 }
                 END { exit bad }'; then
            failed=1
        fi
    done
}
controls=$("$2" --symbols) || { echo "FAIL: $2 --symbols"; exit 1; }
[ -n "$controls" ] || { echo "FAIL: no controls"; exit 1; }
meters="input_peak envelope_peak gain gate_level"
# shellcheck disable=SC2086
check urn:gatecomp:lv2:mono in out $controls $meters key latency
# shellcheck disable=SC2086
check urn:gatecomp:lv2:stereo in_l in_r out_l out_r $controls $meters key_l key_r latency
check_presets urn:gatecomp:lv2:mono
check_presets urn:gatecomp:lv2:stereo
# What hosts show of the maker, and the meters' rest (silence for the
# levels, no gain), the same in every format.
for uri in urn:gatecomp:lv2:mono urn:gatecomp:lv2:stereo; do
    info=$(lv2info "$uri")
    echo "$info" | grep -q '^[[:space:]]*Author: *gatecomp$' || { echo "FAIL $uri: no maker"; failed=1; }
    echo "$info" | grep -q '^[[:space:]]*Author Homepage: *https://' || { echo "FAIL $uri: no home page"; failed=1; }
    rests=$(echo "$info" | awk '/Symbol:/ { s = $2 } /Default:/ { d[s] = $2 }
                                END { print d["input_peak"], d["envelope_peak"], d["gain"], d["gate_level"], d["latency"] }')
    [ "$rests" = "-240.000000 -240.000000 0.000000 -240.000000 0.000000" ] ||
        { echo "FAIL $uri: meter and latency rests $rests"; failed=1; }
done
sordi "$bundle/gatecomp.ttl" 2> /dev/null | grep -q 'usefulinc.com/ns/doap#license> <http://opensource.org/licenses/isc>' ||
    { echo "FAIL: no licence in gatecomp.ttl"; failed=1; }
[ $failed -eq 0 ] && echo "ports as declared, presets within their ranges, maker, licence and meter rests shown"
exit $failed
