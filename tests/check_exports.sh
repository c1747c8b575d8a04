#!/bin/sh
# Every deliverable of a platform exports exactly its release line's names:
# on ELF the dynamic symbols, on Windows the export table's names with their
# ordinals. Release line 3's list is module/line3_exports.txt (lines
# "ordinal | entity | symbol", one symbol per entity); the list itself must
# give ordinals 1 to 63 in order, the entry points at 62 and 63.
# Each deliverable also depends on no other library than the platform's C
# library (release line 3 on ELF) or the DLLs every Windows has.
# usage: check_exports.sh DIST_PLATFORM_DIR MODULE_DIR
dist=$1
module=$2
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# "ordinal symbol" lines of release line 3, in list order.
grep -v -e '^#' -e '^$' "$module/line3_exports.txt" |
    awk -F' [|] ' '{ print $1 " " (NF == 3 ? $3 : "(line has " NF " fields)") }' > "$tmp/line3"
awk -v list="$module/line3_exports.txt" '
    $1 != NR { print "FAIL " list ": ordinal " $1 " on line " NR " of the exports"; bad = 1 }
    NF != 2 { print "FAIL " list ": ordinal " $1 " is not one symbol: " $0; bad = 1 }
    END {
        if (NR != 63) { print "FAIL " list ": " NR " exports, not 63"; bad = 1 }
        exit bad }' "$tmp/line3" || failed=$((failed + 1))
awk '$1 == 62 && $2 == "GuitarGateCompMproc" { m = 1 } $1 == 63 && $2 == "GuitarGateCompSproc" { s = 1 }
     END { exit !(m && s) }' "$tmp/line3" ||
    { echo "FAIL the entry points are not at ordinals 62 and 63 of the line 3 list"; failed=$((failed + 1)); }

expected_pe() {  # lib: "ordinal name" lines
    case $1 in
        */line3/*) sort "$tmp/line3" ;;
        *) printf '1 GuitarGateCompMproc\n2 GuitarGateCompSproc\n' ;;
    esac
}
expected_elf() {  # lib: names
    expected_pe "$1" | awk '{ print $2 }' | sort
}
actual_pe() {
    objdump -p "$1" | awk '
        /^Ordinal Base/ {base = $3}
        /^\[Ordinal\/Name Pointer\] Table/ {names = 1; next}
        names && /^\t\[/ {gsub(/[\[\]]/, ""); print base + $1 " " $2; next}
        names {names = 0}' | sort
}
# An ordinal without a name (an export by ordinal only) is still an export.
pe_ordinal_count() {
    objdump -p "$1" | awk '/^Export Address Table/ {on = 1; next} on && /^\t\[/ {n++; next} on {on = 0} END {print n + 0}'
}

for lib in "$dist"/line*/_ZV_*.so "$dist"/line*/_ZV_*.dll; do
    [ -e "$lib" ] || continue
    case $lib in
        *.dll) expected_pe "$lib" > "$tmp/expected"; actual_pe "$lib" > "$tmp/actual"
               ordinals=$(pe_ordinal_count "$lib")
               if [ "$ordinals" -ne "$(wc -l < "$tmp/expected")" ]; then
                   echo "FAIL $lib has $ordinals ordinals"
                   failed=$((failed + 1))
               fi ;;
        # Every defined dynamic symbol: a name given twice (two versions, or a
        # second symbol at one address) shows as two lines.
        *) expected_elf "$lib" > "$tmp/expected"; nm -D --defined-only "$lib" | awk '{print $3}' | sort > "$tmp/actual" ;;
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
