#!/bin/sh
# The 64-bit Windows installer under Wine, in a Wine prefix of its own made
# anew: run silently (/S), it puts the VST3 bundles and the CLAP plugins
# where Windows hosts look (the common VST3 and CLAP folders), byte for byte
# the build's, and there our CLAP host and VST3 loader built for Windows load
# them and hear what the Linux tool makes (the CLAP and VST3 tests, run on
# the installed plugins); the tool runs from Program Files with its DLLs, its
# help is in the Start menu; the uninstaller is registered in the 64-bit
# view of the registry with the version and the publisher. Its quiet
# uninstall string, run, leaves the prefix's Program Files, ProgramData and
# the uninstall keys as they were before; another vendor's plugins in the
# common folders, there before the install or added since, stay, and so do
# the folders.
# Without a Windows build of the tool (TOOL_DIR empty), a stand-in gatecomp.exe
# with a DLL of its own, cross-built here, takes its place.
#
# usage: installer_test.sh PREFIX WORKDIR WIN64_BUILD VERSION PUBLISHER AUDIO_TOOL GATECOMP LV2_BUNDLE TOOL_DIR
#                          CMAKE -D...   (the installer script's arguments, less STAGE, OUT, TOOL_DIR)
set -e
prefix=$1 work=$2 win64=$3 version=$4 publisher=$5 tool=$6 gatecomp=$7 lv2_bundle=$8 tool_dir=$9
shift 9
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../../plugins/tests

command -v makensis > /dev/null || { echo "SKIP: no makensis (Debian package nsis)"; exit 77; }
command -v wine > /dev/null && command -v wineserver > /dev/null ||
    { echo "SKIP: no wine"; exit 77; }
[ -x /usr/lib/wine/wine64 ] || command -v wine64 > /dev/null || { echo "SKIP: no wine64 (64-bit Wine)"; exit 77; }

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2> /dev/null || true' EXIT
wineserver -k 2> /dev/null || true
rm -rf "$work" "$prefix"
mkdir -p "$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The stand-in tool: gatecomp.exe printing the tool's first help line, which
# it gets from a DLL beside it.
if [ -z "$tool_dir" ]; then
    tool_dir=$work/stand-in-tool
    mkdir -p "$tool_dir"
    first=$("$gatecomp" --help | head -n 1)
    printf '__declspec(dllexport) const char *gatecomp_help(void) { return "%s"; }\n' "$first" > "$work/help.c"
    cat > "$work/main.c" <<'EOF'
#include <stdio.h>
#include <string.h>
__declspec(dllimport) const char *gatecomp_help(void);
int main(int argc, char **argv) {
    if (argc != 2 || strcmp(argv[1], "--help") != 0) return 2;
    printf("%s\n", gatecomp_help());
    return 0;
}
EOF
    x86_64-w64-mingw32-gcc -shared -static-libgcc -o "$tool_dir/gatecomp_help.dll" "$work/help.c" \
        -Wl,--out-implib,"$work/libgatecomp_help.a"
    x86_64-w64-mingw32-gcc -static-libgcc -o "$tool_dir/gatecomp.exe" "$work/main.c" "$work/libgatecomp_help.a"
fi

setup=$work/gatecomp-$version-windows-x64-setup.exe
"$@" -DSTAGE="$work/stage" -DOUT="$setup" -DTOOL_DIR="$tool_dir" -P "$here/make_installer.cmake" \
    > "$work/make.log" 2>&1 || { cat "$work/make.log"; echo "FAIL: making the installer"; exit 1; }

wineboot -i > /dev/null 2>&1
wineserver -w
c=$prefix/drive_c
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# What an install may touch: the files under Program Files (both) and
# ProgramData (the Start menu), and the uninstall keys of both views (asked
# for by name: a plain `wine reg` is the 32-bit one).
snapshot() {
    (cd "$c" && find "Program Files" "Program Files (x86)" ProgramData | LC_ALL=C sort) > "$work/$1.files"
    { wine reg query "$key" /s /reg:64; wine reg query "$key" /s /reg:32; } 2> /dev/null | tr -d '\r' > "$work/$1.reg" || true
}
same_as() {  # BEFORE AFTER WHAT
    for kind in files reg; do
        cmp -s "$work/$1.$kind" "$work/$2.$kind" ||
            { fail "$3 ($kind):"; diff "$work/$1.$kind" "$work/$2.$kind" || true; }
    done
}
registered() { wine reg query "$key\\gatecomp" /reg:64 2> /dev/null | tr -d '\r'; }
install() {
    wine "$setup" /S || fail "the silent install exits with $?"
    wineserver -w
}
uninstall() {
    quiet=$(registered | sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
    exe=$(printf '%s\n' "$quiet" | sed -n 's/^"\([^"]*\)".*/\1/p')
    [ -n "$exe" ] || { fail "no quiet uninstall string"; return; }
    # shellcheck disable=SC2046
    wine "$exe" $(printf '%s\n' "$quiet" | sed 's/^"[^"]*"//') || fail "the silent uninstall exits with $?"
    wineserver -w  # The uninstaller goes on from a copy of itself.
}

# Round 1: a prefix without the plugin folders.
vst3=$c/Program\ Files/Common\ Files/VST3
clap=$c/Program\ Files/Common\ Files/CLAP
[ ! -e "$vst3" ] && [ ! -e "$clap" ] || fail "a new prefix has the common plugin folders already"
snapshot before
install
for variant in mono stereo; do
    cmp -s "$win64/bundles/clap/gatecomp-$variant.clap" "$clap/gatecomp-$variant.clap" ||
        fail "Common Files\\CLAP\\gatecomp-$variant.clap is not the build's"
    bundle=gatecomp-$variant.vst3/Contents/x86_64-win/gatecomp-$variant.vst3
    cmp -s "$win64/bundles/vst3/$bundle" "$vst3/$bundle" || fail "Common Files\\VST3\\$bundle is not the build's"
done
program=$c/Program\ Files/gatecomp
for file in "$tool_dir"/*; do
    cmp -s "$file" "$program/$(basename "$file")" || fail "Program Files\\gatecomp lacks $(basename "$file")"
done
[ ! -e "$c/Program Files (x86)/gatecomp" ] || fail "installed into the 32-bit Program Files"
# The help in the Start menu: the tool's own texts.
[ -f "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/gatecomp/gatecomp help.lnk" ] ||
    fail "no help in the common Start menu"
tr -d '\r' < "$program/gatecomp-help.txt" > "$work/help.txt" || true
"$gatecomp" process --help > "$work/process-help.txt"
grep -qxF "$(head -n 1 "$work/process-help.txt")" "$work/help.txt" &&
    grep -qxF "$(tail -n 1 "$work/process-help.txt")" "$work/help.txt" || fail "the help file lacks gatecomp process --help"
# The tool from Program Files, run from elsewhere, with its DLLs beside it.
(cd "$work" && wine 'C:\Program Files\gatecomp\gatecomp.exe' --help) > "$work/tool-help.txt" 2>&1 ||
    fail "gatecomp.exe --help from Program Files: $(cat "$work/tool-help.txt")"
[ "$(head -n 1 "$work/tool-help.txt" | tr -d '\r')" = "$("$gatecomp" --help | head -n 1)" ] ||
    fail "gatecomp.exe --help prints $(head -n 1 "$work/tool-help.txt")"
# Windows' list of installed programs, in the 64-bit view only.
registered > "$work/key.txt"
while read -r name expected; do
    value=$(sed -n "s/^ *$name *REG_SZ *//p" "$work/key.txt")
    [ "$value" = "$expected" ] || fail "the uninstall key's $name is '$value', not '$expected'"
done <<VALUES
DisplayVersion $version
Publisher $publisher
UninstallString "C:\\Program Files\\gatecomp\\uninstall.exe"
QuietUninstallString "C:\\Program Files\\gatecomp\\uninstall.exe" /S
VALUES
grep -q "^ *DisplayName *REG_SZ *gatecomp $version" "$work/key.txt" || fail "DisplayName: $(grep DisplayName "$work/key.txt")"
! wine reg query "$key\\gatecomp" /reg:32 > /dev/null 2>&1 || fail "the uninstall key is in the 32-bit view"

# Where Windows hosts look: the same output as the Linux tool.
"$tests/clap_test.sh" "wine $win64/gatecomp_clap_host.exe" 'C:\Program Files\Common Files\CLAP' \
    "$tool" "$gatecomp" "$lv2_bundle" "$work/clap" || fail "the installed CLAP plugins"
"$tests/vst3_test.sh" "wine $win64/gatecomp_vst3_loader.exe" 'C:\Program Files\Common Files\VST3' \
    "$tool" "$gatecomp" "$lv2_bundle" "$work/vst3" || fail "the installed VST3 plugins"

uninstall
snapshot after
same_as before after "the uninstall leaves what the install left"

# Round 2: another vendor's plugins in the common folders stay, and so do
# the folders.
mkdir -p "$clap" "$vst3/other.vst3/Contents/x86_64-win"
echo other > "$clap/other.clap"
echo other > "$vst3/other.vst3/Contents/x86_64-win/other.vst3"
snapshot before-others
install
[ -f "$clap/gatecomp-mono.clap" ] || fail "round 2: not installed"
uninstall
snapshot after-others
same_as before-others after-others "the uninstall beside another vendor's plugins"

# Round 3: plugin folders this installer made, where another vendor's
# plugins came after it: the uninstall leaves those and their folders.
rm -rf "$clap" "$vst3"
install
mkdir -p "$vst3/other.vst3/Contents/x86_64-win"
echo other > "$clap/other.clap"
echo other > "$vst3/other.vst3/Contents/x86_64-win/other.vst3"
uninstall
left=$(cd "$clap/.." && find CLAP VST3 | LC_ALL=C sort | tr '\n' ' ')
[ "$left" = "CLAP CLAP/other.clap VST3 VST3/other.vst3 VST3/other.vst3/Contents VST3/other.vst3/Contents/x86_64-win VST3/other.vst3/Contents/x86_64-win/other.vst3 " ] ||
    fail "the uninstall in folders the install made, with another vendor's plugins added since, leaves $left"

[ $failed -eq 0 ] || exit 1
echo "the Windows installer puts the plugins and the tool where Windows looks for them, silently; its uninstaller takes exactly them away"
