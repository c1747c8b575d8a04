#!/bin/sh
# Every deliverable of a platform exports exactly its release line's names:
# on ELF the dynamic symbols, on Windows the export table's names with their
# ordinals. The names and their order come from module/exports.txt (lines
# "release lines | function or data | symbol | what it is"; the ordinals of a
# line are the places of its symbols in the list); the list itself must give
# release lines 1 and 2 exactly the two entry points, at 1 and 2, and release
# line 3 exactly 63 names, the entry points at 62 and 63.
# Each deliverable also depends on no other library than the platform's C
# library (release line 3 on ELF) or the DLLs every Windows has.
# usage: check_exports.sh DIST_PLATFORM_DIR MODULE_DIR
dist=$1
module=$2
list=$module/exports.txt
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# "ordinal symbol" lines of each release line, in list order.
for line in 1 2 3; do
    grep -v -e '^#' -e '^$' "$list" |
        awk -F' [|] ' -v line="$line" -v list="$list" '
            NF != 4 { print "FAIL " list ": not 4 fields: " $0 > "/dev/stderr"; exit 1 }
            { n = split($1, lines, " "); for (i = 1; i <= n; i++) if (lines[i] == line) print ++ordinal " " $3 }' \
        > "$tmp/line$line" || failed=$((failed + 1))
done
# The counts and places of the release lines' exports, as the test's own check.
check_line() {  # line count: the entry points at count - 1 and count
    awk -v count="$2" -v list="$list" -v line="$1" '
        NF != 2 { print "FAIL " list ": release line " line ", ordinal " $1 " is not one symbol: " $0; bad = 1 }
        $1 == count - 1 && $2 == "GuitarGateCompMproc" { m = 1 }
        $1 == count && $2 == "GuitarGateCompSproc" { s = 1 }
        END {
            if (NR != count) { print "FAIL " list ": release line " line " has " NR " exports, not " count; bad = 1 }
            if (!(m && s)) { print "FAIL " list ": the entry points of release line " line " are not at " count - 1 " and " count; bad = 1 }
            exit bad }' "$tmp/line$1" || failed=$((failed + 1))
}
check_line 1 2
check_line 2 2
check_line 3 63

expected_pe() {  # lib: "ordinal name" lines
    case $1 in
        */line1/*) sort "$tmp/line1" ;;
        */line2/*) sort "$tmp/line2" ;;
        *) sort "$tmp/line3" ;;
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
