#!/bin/sh
# Builds the Debian package from a build tree and checks it without
# installing it: lintian finds no errors; the dependencies come from the
# linked libraries; unpacked into a scratch root (dpkg-deb -x), the tool runs
# its demo on the packaged deliverables, a C host builds with pkg-config
# against the unpacked files and runs, lv2ls finds both LV2 plugins, and the
# CLAP and VST3 plugins sound like the packaged tool. Every
# place that carries the version says VERSION; the packaged deliverables load
# and export exactly what the build made.
#
# usage: package_test.sh BUILD_DIR SOURCE_DIR DIST_DIR WORK_DIR VERSION BUILD_COUNT
#   BUILD_COUNT: the number of builds in the build matrix
set -eu
build=$1
source=$2
dist=$3
work=$4
version=$5
builds=$6
root=$work/root

fail() { echo "package test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(find "$work/deb" -maxdepth 1 -name 'gatecomp_*.deb')
[ "$(echo "$deb" | wc -w)" -eq 1 ] || fail "expected one package, found: $deb"
echo "== $(basename "$deb")"

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

echo "== control"
package_version=$(dpkg-deb -f "$deb" Version)
case $package_version in
    "$version"-*) ;;
    *) fail "package version $package_version is not $version-<revision>" ;;
esac
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libsndfile1 libcairo2 libc6; do
    echo "$depends" | grep -q "\b$library\b" || fail "no dependency on $library"
done

dpkg-deb -x "$deb" "$root"
usr=$root/usr

echo "== versions"
check_version() {  # what found
    [ "$2" = "$version" ] || fail "$1 says $2, not $version"
    echo "$1: $2"
}
check_version "gatecomp --version" "$("$usr/bin/gatecomp" --version | sed 's/^gatecomp //')"
PKG_CONFIG_PATH=$usr/lib/pkgconfig
export PKG_CONFIG_PATH
check_version "gatecomp.pc" "$(pkg-config --modversion gatecomp)"
check_version "gatecompConfigVersion.cmake" \
    "$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$usr/lib/cmake/gatecomp/gatecompConfigVersion.cmake")"
ttl=$usr/lib/lv2/gatecomp.lv2/gatecomp.ttl
lv2_version=$(sed -n 's/^ *lv2:minorVersion \([0-9]*\) ;$/\1/p' "$ttl" | sort -u).$(sed -n 's/^ *lv2:microVersion \([0-9]*\) ;$/\1/p' "$ttl" | sort -u)
# The major version is part of the plugin URIs, not of the Turtle file.
check_version "LV2 minor.micro" "${version%%.*}.$lv2_version"

echo "== deliverables as built"
# Stripping takes only what nothing loads: the loaded bytes and the dynamic
# symbols of every packaged copy equal those of the built deliverable.
same_as_built() {  # built packaged
    [ -f "$2" ] || fail "$2 is not in the package"
    objcopy -O binary "$1" "$work/built.bin"
    objcopy -O binary "$2" "$work/packaged.bin"
    cmp -s "$work/built.bin" "$work/packaged.bin" || fail "$2 loads other bytes than $1"
    [ "$(nm -D "$1")" = "$(nm -D "$2")" ] || fail "$2 exports other symbols than $1"
    checked=$((checked + 1))
}
checked=0
for built in "$dist"/i386-linux/line*/_ZV_*.so "$dist"/x86_64-linux/line*/_ZV_*.so; do
    relative=${built#"$dist"/}
    same_as_built "$built" "$usr/lib/gatecomp/$relative"
    case $relative in
        x86_64-linux/*)
            for bundle in lv2/gatecomp.lv2 clap/gatecomp vst3/gatecomp-mono.vst3/Contents/Resources \
                          vst3/gatecomp-stereo.vst3/Contents/Resources; do
                same_as_built "$built" "$usr/lib/$bundle/deliverables/${relative#x86_64-linux/}"
            done ;;
    esac
done
# Each build twice for the Linux platforms, once more in each plugin bundle (LV2, CLAP and the
# two VST3 bundles).
expected=$((6 * builds))
[ "$checked" -eq "$expected" ] || fail "$checked packaged deliverables compared with the build, not $expected"
echo "$checked packaged deliverables load and export what the build made"

echo "== gatecomp demo from the unpacked package"
mkdir -p "$work/demo"
(cd "$work/demo" && "$usr/bin/gatecomp" builds > builds.txt && "$usr/bin/gatecomp" demo --quiet)
grep -q "deliverables in $usr/" "$work/demo/builds.txt" ||
    { cat "$work/demo/builds.txt"; fail "the packaged tool used other deliverables"; }
[ -f "$work/demo/gatecomp-demo.wav" ] && [ -f "$work/demo/gatecomp-demo.png" ] || fail "the demo wrote no files"

echo "== gatecomp selftest from the unpacked package"
"$usr/bin/gatecomp" selftest > "$work/selftest.txt" || { cat "$work/selftest.txt"; fail "the packaged selftest failed"; }
grep -q "reference digests $usr/.*share/gatecomp/digests.txt" "$work/selftest.txt" ||
    { cat "$work/selftest.txt"; fail "the packaged selftest used other digests"; }

echo "== a host built with pkg-config against the unpacked files"
"$source/host/tests/pkgconfig_host.sh" "$source" "$work" || fail "the pkg-config host"

echo "== lv2ls"
plugins=$(LV2_PATH=$usr/lib/lv2 lv2ls)
echo "$plugins"
for uri in urn:gatecomp:lv2:mono urn:gatecomp:lv2:stereo; do
    echo "$plugins" | grep -qx "$uri" || fail "lv2ls does not list $uri"
done
echo "== CLAP and VST3 plugins from the unpacked package"
"$build/lv2/gatecomp_lv2_audio_tool" make "$work/take.wav" 1 float 4800
"$usr/bin/gatecomp" process "$work/take.wav" "$work/tool.wav" > /dev/null 2>&1 || fail "the packaged tool failed"
for variant in mono stereo; do
    "$build/plugins/tests/gatecomp_clap_host" "$usr/lib/clap/gatecomp/gatecomp-$variant.clap" --list > /dev/null ||
        fail "the packaged gatecomp-$variant.clap does not load"
done
"$build/plugins/tests/gatecomp_clap_host" "$usr/lib/clap/gatecomp/gatecomp-mono.clap" \
    --in "$work/take.wav" --out "$work/clap.wav" || fail "the packaged CLAP plugin failed"
"$build/plugins/tests/gatecomp_vst3_loader" "$usr/lib/vst3/gatecomp-mono.vst3" "$usr/lib/vst3/gatecomp-stereo.vst3" \
    --in "$work/take.wav" --out "$work/vst3.wav" > /dev/null || fail "the packaged VST3 plugins failed"
for format in clap vst3; do
    "$build/lv2/gatecomp_lv2_audio_tool" same "$work/$format.wav" "$work/tool.wav" ||
        fail "the packaged $format plugin does not sound like the packaged tool"
done
echo "package test passed"
