#!/bin/sh
# lv2info lists each plugin with the ports the bundle declares.
# usage: ports.sh BUNDLE
bundle=$1
bundle=$(realpath "$bundle")
export LV2_PATH=$(dirname "$bundle")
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
    echo "$info" | grep -q "units#db\|Unit" || true
}
controls="comp_threshold comp_ratio comp_knee comp_attack comp_release detector_attack detector_release gate_threshold gate_floor gate_open gate_close output_gain input_peak envelope_peak gain"
check urn:gatecomp:lv2:mono in out $controls
check urn:gatecomp:lv2:stereo in_l in_r out_l out_r $controls
[ $failed -eq 0 ] && echo "ports as declared"
exit $failed
