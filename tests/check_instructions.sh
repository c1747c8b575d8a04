#!/bin/sh
# The instructions each deliverable may contain, read from its disassembly:
#  - x87 builds: no SSE instruction at all on 32-bit x86 (nor conditional
#    moves or P6 x87 compares there), no SSE arithmetic or compare on x86-64;
#  - x87 + SSE builds: no double-precision SSE arithmetic;
#  - SSE2 builds: no x87 arithmetic;
#  - builds that leave the SSE control/status register untouched (fpMode
#    Untouched) never read or write it.
# The instruction set and fpMode of each build come from the build matrix.
# usage: check_instructions.sh DIST_PLATFORM_DIR BUILD_TABLE
dist=$1
table=$2
platform=$(basename "$dist")
failed=0

column_of() {  # line target column: a column of the build's row (3 isa, 4 fpMode)
    sed 's/#.*//' "$table" | awk -v line="$1" -v target="$2" -v column="$3" \
        'NF >= 4 && $1 == line && $2 == target { print $column }'
}
isa_of() {  # line target
    case "$(column_of "$1" "$2" 3)" in
        X87Sse) echo x87sse ;;
        X87) echo x87 ;;
        Sse2) echo sse2 ;;
        *) echo unknown ;;
    esac
}
untouched() {
    [ "$(column_of "$1" "$2" 4)" = Untouched ]
}

# Instructions of the whole file, or with "ours" only those of the library's
# own functions (the entry points and everything in namespace gatecomp).
instructions() {  # lib [ours]
    objdump -d --no-show-raw-insn "$1" | awk -F'\t' -v ours="$2" '
        /^[0-9a-f]+ <.*>:$/ { mine = ($0 ~ /GuitarGateComp|gatecomp/) }
        NF >= 2 && (ours == "" || mine) { print $2 }'
}

forbid() {  # lib what regex [ours]
    found=$(instructions "$1" "$4" | grep -E "$3" | sort | uniq -c)
    if [ -n "$found" ]; then
        echo "FAIL $1: $2"
        echo "$found" | head -5
        failed=$((failed + 1))
    fi
}

sse_arith='^(add|sub|mul|div|max|min|sqrt|u?comi|cmp[a-z]*)s[sd] |^cvt'
sse_double='^(add|sub|mul|div|max|min|sqrt|u?comi|cmp[a-z]*)sd |^cvt[a-z0-9]*sd'
x87_arith='^f(add|sub|mul|div|com|ucom|ld|st|ist|ild|abs|chs|rndint|xch)'

for lib in "$dist"/line*/_ZV_*.so "$dist"/line*/_ZV_*.dll; do
    [ -e "$lib" ] || continue
    line=$(basename "$(dirname "$lib")" | sed 's/line//')
    target=$(basename "$lib" | sed "s/^_ZV_//; s/\.so$//; s/\.dll$//")
    isa=$(isa_of "$line" "$target")
    case "$isa" in
        x87)
            if [ "$platform" != x86_64-linux ]; then
                forbid "$lib" "SSE or MMX register" '%(xmm|mm)[0-9]'
                # The prebuilt mingw-w64 runtime that a DLL carries has a few
                # conditional moves in its start-up helpers; the rule binds the
                # library's own code.
                scope=
                [ "$platform" = i686-windows ] && scope=ours
                forbid "$lib" "conditional move or P6 x87 compare" '^(cmov|fcmov|fcomi|fucomi)' $scope
            else
                forbid "$lib" "SSE arithmetic" "$sse_arith"
            fi ;;
        x87sse) forbid "$lib" "double-precision SSE" "$sse_double" ;;
        # On Windows, release line 3 carries the mingw-w64 runtime's own
        # printf for the string class's "%.*f" (exact decimal expansion, as
        # glibc's), which works on the x87 unit; the rule binds the library's
        # own code.
        sse2) scope=
              [ "$platform" = i686-windows ] && scope=ours
              forbid "$lib" "x87 arithmetic" "$x87_arith" $scope ;;
        *) echo "FAIL $lib: no row in $table"
           failed=$((failed + 1)) ;;
    esac
    if untouched "$line" "$target"; then
        forbid "$lib" "SSE control/status register access" '^(ldmxcsr|stmxcsr|fxsave|fxrstor|vldmxcsr|vstmxcsr)'
    fi
    [ $failed -eq 0 ] && echo "ok   $lib ($isa)"
done
exit $failed
