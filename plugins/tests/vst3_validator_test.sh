#!/bin/sh
# Steinberg's VST 3 validator on both VST3 bundles, its normal and its
# extensive (-e) tests: none may fail, and the framework may not report an
# assertion for any call the validator makes (they are all calls a
# conforming host may make).
# usage: vst3_validator_test.sh VALIDATOR VST3_DIR WORKDIR
#   VALIDATOR may be a command with arguments ("wine validator.exe"), or
#   "absent:REASON" when the validator could not be built here (skipped).
set -e
validator=$1
bundles=$2
work=$3
case $validator in
    absent:*) echo "SKIP: no VST 3 validator (${validator#absent:})"; exit 77 ;;
esac
mkdir -p "$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
for variant in mono stereo; do
    for mode in normal extensive; do
        flag=
        [ $mode = extensive ] && flag=-e
        log="$work/$variant-$mode.log"
        status=0
        $validator $flag "$bundles/gatecomp-$variant.vst3" > "$log" 2>&1 || status=$?
        tr -d '\r' < "$log" | sed 's/\x1b\[[0-9;]*m//g' > "$log.plain"
        result=$(grep '^Result: ' "$log.plain" | tail -n 1)
        echo "$variant, $mode: ${result:-no result line}"
        case $result in
            *" 0 tests failed") ;;
            *) fail "$variant, $mode: ${result:-the validator printed no result (status $status)}"
               grep -B3 'Failed\]' "$log.plain" | head -n 20 ;;
        esac
        [ "$status" -eq 0 ] || fail "$variant, $mode: the validator exited with $status"
        asserts=$(grep -c 'assertion failure' "$log.plain" || true)
        if [ "$asserts" -ne 0 ]; then
            fail "$variant, $mode: $asserts framework assertions, for instance:"
            grep 'assertion failure' "$log.plain" | sort | uniq -c | sort -rn | head -n 3
        fi
    done
done
[ $failed -eq 0 ] && echo "PASS: the VST 3 validator passes both plugins, normal and extensive, without an assertion"
exit $failed
