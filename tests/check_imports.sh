#!/bin/sh
# No deliverable can allocate or call into the operating system while it
# processes: what processing runs is real-time safe by construction.
#  - ELF: the undefined symbols of each deliverable's dynamic symbol table.
#    Release lines 1 and 2 import nothing but the weak hooks that the
#    runtime's start-up and shutdown code looks up (never called by the
#    library's own code); release line 3 also imports the few C library
#    functions of its string class (memory moves, compares and fills, and
#    the "%.*f" conversion). Nothing else: no allocator, no system call.
#  - Every platform: the library's own code (the entry points and everything
#    in namespace gatecomp, load-time work included) calls nothing outside
#    itself: no import, no runtime function, no call through a pointer, no
#    system call. On Windows this is the rule that binds: the mingw-w64
#    runtime a DLL carries imports what its own start-up and shutdown need.
# usage: check_imports.sh DIST_PLATFORM_DIR
dist=$1
failed=0

runtime_hooks='_ITM_deregisterTMCloneTable _ITM_registerTMCloneTable __cxa_finalize __gmon_start__'
string_class='memchr memcmp memcpy memmove memset strlen snprintf'

listed() {  # name list
    case " $2 " in *" $1 "*) return 0 ;; esac
    return 1
}

fail() {
    echo "FAIL $lib: $1"
    failed=$((failed + 1))
}

check_dynamic_imports() {  # lib
    strong=
    case $lib in */line3/*) strong=$string_class ;; esac
    # "w name@VERSION" or "U name@VERSION"
    nm -D --undefined-only "$lib" | awk '{print $1, $2}' | sed 's/@.*//' > "$tmp"
    while read -r kind name; do
        if [ "$kind" = w ] && listed "$name" "$runtime_hooks"; then continue; fi
        if [ "$kind" = U ] && listed "$name" "$strong"; then continue; fi
        fail "imports $name ($kind)"
    done < "$tmp"
}

# Every call and jump of the library's own functions stays among them; the
# only code they may enter besides is the 32-bit PIC helper that loads the
# program counter. Jump tables (an indirect jump through a register or an
# indexed table) stay inside a function. The assembler may fill the gap after
# a function's last return with a jump to the next function's first byte:
# such a jump is padding, never executed.
check_own_code_is_closed() {  # lib
    objdump -d --no-show-raw-insn "$lib" | awk -F'\t' '
        function own(name) { return name ~ /GuitarGateComp|gatecomp/ }
        function bare(address) { sub(/^0+/, "", address); return address }
        function flush(address) {
            if (pending != "" && bare(address) != pendingTarget) print pending
            pending = ""
        }
        /^[0-9a-f]+ <.*>:$/ {
            flush(substr($0, 1, index($0, " ") - 1))
            fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn)
            mine = own(fn); if (mine) functions++
            last = ""
            next
        }
        !mine || NF < 2 { next }
        {
            insn = $2; sub(/^(notrack|bnd) +/, "", insn)
            previous = last; last = insn
            if (insn ~ /^(syscall|sysenter|int )/) { print fn ": system call: " insn; next }
            if (insn !~ /^(call|j[a-z]+) /) next
            if (insn ~ /\*/) {
                if (insn ~ /^call/ || (insn !~ /\*%[a-z0-9]+$/ && insn !~ /,%/)) print fn ": call through a pointer: " insn
                next
            }
            target = insn; sub(/^[^<]*</, "", target); sub(/(\+0x[0-9a-f]+)?>.*$/, "", target)
            if (own(target) || target ~ /^__(x86|i686)\.get_pc_thunk\./) next
            if (insn ~ /^jmp +[0-9a-f]+ <[^+]*>$/ && previous ~ /^(ret|jmp)/) {
                split(insn, word, / +/)
                pending = fn ": calls " target; pendingTarget = bare(word[2])
                next
            }
            print fn ": calls " target
        }
        END {
            flush("")
            if (functions == 0) print "no symbols of the library'"'"'s own functions (stripped?)"
        }' > "$tmp"
    while read -r problem; do
        fail "$problem"
    done < "$tmp"
}

tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
for lib in "$dist"/line*/_ZV_*.so "$dist"/line*/_ZV_*.dll; do
    [ -e "$lib" ] || continue
    before=$failed
    case $lib in *.so) check_dynamic_imports ;; esac
    check_own_code_is_closed
    [ $failed -eq "$before" ] && echo "ok   $lib"
done
exit $failed
