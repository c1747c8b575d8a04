#!/bin/sh
# Every deliverable of a platform exports exactly its release line's names:
# on ELF the dynamic symbols, on Windows the export table's names with their
# ordinals. Release line 3's list is module/line3_exports.txt (lines
# "ordinal | entity | symbol..."); on Windows the first symbol of a line takes
# its ordinal and the others follow from 64 on, in list order.
# Each deliverable also depends on no other library than the platform's C
# library (release line 3 on ELF) or the DLLs every Windows has.
# usage: check_exports.sh DIST_PLATFORM_DIR MODULE_DIR
dist=$1
module=$2
platform=$(basename "$dist")
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expected_elf() {  # lib
    case $1 in
        */line3/*) grep -v '^#' "$module/line3_exports.txt" | awk -F'|' '{print $3}' | tr ' ' '\n' | grep . | sort -u ;;
        *) printf 'GuitarGateCompMproc\nGuitarGateCompSproc\n' ;;
    esac
}
expected_pe() {  # lib: "ordinal name" lines
    case $1 in
        */line3/*) grep -v '^#' "$module/line3_exports.txt" | awk -F'|' '
                       NF == 3 { gsub(/ /, "", $1); n = split($3, s, " "); print $1 " " s[1]
                                 for (i = 2; i <= n; i++) later[++extra] = s[i] }
                       END { for (i = 1; i <= extra; i++) print 63 + i " " later[i] }' | sort ;;
        *) printf '1 GuitarGateCompMproc\n2 GuitarGateCompSproc\n' ;;
    esac
}
actual_pe() {
    objdump -p "$1" | awk '
        /^Ordinal Base/ {base = $3}
        /^\[Ordinal\/Name Pointer\] Table/ {names = 1; next}
        names && /^\t\[/ {gsub(/[\[\]]/, ""); print base + $1 " " $2; next}
        names {names = 0}' | sort
}

for lib in "$dist"/line*/_ZV_*.so "$dist"/line*/_ZV_*.dll; do
    [ -e "$lib" ] || continue
    case $lib in
        *.dll) expected_pe "$lib" > "$tmp/expected"; actual_pe "$lib" > "$tmp/actual" ;;
        *) expected_elf "$lib" > "$tmp/expected"; nm -D --defined-only "$lib" | awk '{print $3}' | sort -u > "$tmp/actual" ;;
    esac
    depends=$(objdump -p "$lib" | awk '/NEEDED|DLL Name/ {print $NF}' |
              grep -v -x -e KERNEL32.dll -e msvcrt.dll -e libc.so.6 | tr '\n' ' ')
    case $lib in */line[12]/*.so) depends=$depends$(objdump -p "$lib" | awk '/NEEDED/ {print $NF}') ;; esac
    if [ -n "$depends" ]; then
        echo "FAIL $lib depends on $depends"
        failed=$((failed + 1))
    fi
    if [ -s "$tmp/expected" ] && cmp -s "$tmp/expected" "$tmp/actual"; then
        echo "ok   $lib ($(wc -l < "$tmp/actual") exports)"
    else
        echo "FAIL $lib (< expected, > actual)"
        diff "$tmp/expected" "$tmp/actual" | head -20
        failed=$((failed + 1))
    fi
done
exit $failed
