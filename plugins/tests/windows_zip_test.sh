#!/bin/sh
# The zip of the 64-bit Windows plugins: made by cpack from the cross build,
# it holds the README, both .clap files and both .vst3 bundles, which import
# only system DLLs (KERNEL32.dll and msvcrt.dll; GDI32.dll, USER32.dll and
# OPENGL32.dll for the editor), and the plugins taken from it load under
# Wine in our CLAP host and VST3 loader.
# usage: windows_zip_test.sh WIN64_BUILD VERSION WORKDIR   (under wine64.sh)
set -e
build=$1
version=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
name=gatecomp-plugins-$version-x86_64-windows
[ -f "$work/$name.zip" ] || { ls "$work"; echo "FAIL: no $name.zip"; exit 1; }
(cd "$work" && cmake -E tar xf "$name.zip")
top=$work/$name
failed=0
for file in README.txt CLAP/gatecomp-mono.clap CLAP/gatecomp-stereo.clap \
            VST3/gatecomp-mono.vst3/Contents/x86_64-win/gatecomp-mono.vst3 \
            VST3/gatecomp-stereo.vst3/Contents/x86_64-win/gatecomp-stereo.vst3; do
    [ -f "$top/$file" ] || { echo "FAIL: the zip lacks $file"; failed=1; }
done
# Nothing to install beside them: they import only the system's own DLLs
# (the editor: the window system, its drawing and OpenGL).
for file in "$top"/CLAP/*.clap "$top"/VST3/*/Contents/x86_64-win/*.vst3; do
    imports=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
    [ "$imports" = "GDI32.dll KERNEL32.dll OPENGL32.dll USER32.dll msvcrt.dll " ] ||
        { echo "FAIL: $file imports $imports"; failed=1; }
done
for folder in 'Common Files\\CLAP' 'Common Files\\VST3'; do
    grep -q "$folder" "$top/README.txt" || { echo "FAIL: the README does not say where to put them ($folder)"; failed=1; }
done
for variant in mono stereo; do
    wine "$build/gatecomp_clap_host.exe" "$top/CLAP/gatecomp-$variant.clap" --list > "$work/clap.list" ||
        { echo "FAIL: our CLAP host, listing gatecomp-$variant.clap from the zip, exited with status $?"; failed=1; }
done
wine "$build/gatecomp_vst3_loader.exe" "$top/VST3/gatecomp-mono.vst3" "$top/VST3/gatecomp-stereo.vst3" > "$work/vst3.list" ||
    { echo "FAIL: our VST3 loader, listing the VST3 bundles from the zip, exited with status $?"; failed=1; }
[ $failed -eq 0 ] || exit 1
echo "the Windows plugin zip holds both formats, the README, and its plugins load"
