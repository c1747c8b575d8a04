#!/bin/sh
# Every deliverable of a platform exports exactly its release line's names.
# usage: check_exports.sh DIST_PLATFORM_DIR MODULE_DIR
dist=$1
failed=0
for lib in "$dist"/line*/_ZV_*.so; do
    case $lib in
        */line3/*) expected=$(sed -n 's/^[^#].*| *//p' "$2/line3_exports_$(basename "$dist").txt" | tr ' ' '\n' | grep . | sort -u) ;;
        *) expected=$(printf 'GuitarGateCompMproc\nGuitarGateCompSproc\n') ;;
    esac
    actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort -u)
    if [ "$actual" != "$expected" ]; then
        echo "FAIL $lib"
        echo "$expected" > /tmp/expected.$$; echo "$actual" > /tmp/actual.$$
        diff /tmp/expected.$$ /tmp/actual.$$; rm -f /tmp/expected.$$ /tmp/actual.$$
        failed=$((failed + 1))
    else
        echo "ok   $lib ($(echo "$actual" | wc -l) symbols)"
    fi
done
exit $failed
