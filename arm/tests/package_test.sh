#!/bin/sh
# Builds the Debian package of an ARM build (arm/packaging.cmake) and checks
# it without installing it: lintian finds neither errors nor warnings; it is
# of the target's architecture, and its dependencies are packages of that
# architecture; every path it holds is one of the amd64 package's (the tool,
# its documents and the plugins, staged from the x86_64 build by the same
# components' install rules), the VST3 binaries' folder named for the
# target; and the tool and documents are all there. Its binaries load and
# export what the build made (stripping takes only what nothing loads).
# Unpacked into a scratch root (dpkg-deb -x), the packaged tool, under
# qemu-user, says the version, passes selftest on the packaged digests and
# writes the x86_64 tool's samples; the manual page is the ARM tool's.
#
# usage: package_test.sh ARM_BUILD ARCH TRIPLE "RUN" X86_BUILD X86_TOOL AUDIO_TOOL VERSION WORK_DIR
#   ARM_BUILD: the build of arm/ (build/<platform>); ARCH: arm64 or armhf;
#   RUN: the command that runs a program of the target ("qemu-aarch64 -L /")
set -eu
[ $# -eq 9 ] || { echo "usage: package_test.sh ARM_BUILD ARCH TRIPLE RUN X86_BUILD X86_TOOL AUDIO_TOOL VERSION WORK_DIR" >&2; exit 2; }
build=$1 arch=$2 triple=$3 run=$4 x86_build=$5 x86=$6 audio=$7 version=$8 work=$9
root=$work/root
usr=$root/usr

fail() { echo "package test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(find "$work/deb" -maxdepth 1 -name "gatecomp_*_$arch.deb")
[ "$(echo "$deb" | wc -w)" -eq 1 ] || fail "expected one $arch package, found: $(ls "$work/deb")"
echo "== $(basename "$deb")"

echo "== lintian"
lintian --fail-on error,warning --tag-display-limit 0 -I "$deb" || fail "lintian reports errors or warnings"

echo "== control"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
case $(dpkg-deb -f "$deb" Version) in
    "$version"-*) ;;
    *) fail "package version $(dpkg-deb -f "$deb" Version) is not $version-<revision>" ;;
esac
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libsndfile1 libcairo2 libc6 libstdc++6; do
    echo "$depends" | grep -q "\b$library\b" || fail "no dependency on $library"
done
# Each dependency is a package of the target's architecture, as
# dpkg-shlibdeps found the libraries in its multiarch folders.
for package in $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u); do
    dpkg-query -W "$package:$arch" > /dev/null 2>&1 || fail "the dependency $package is no $arch package here"
done

dpkg-deb -x "$deb" "$root"
echo "== paths"
# The amd64 package's paths of the same components, from the x86_64 build.
amd64=$work/amd64
for component in tool lv2 plugins doc; do
    DESTDIR=$amd64 cmake --install "$x86_build" --prefix /usr --component "$component" > /dev/null 2>&1 ||
        fail "staging the x86_64 build's $component failed"
done
vst3_arch=""
if [ -d "$usr/lib/vst3" ]; then
    vst3_arch=$(cd "$usr/lib/vst3" && ls -d ./*/Contents/*-linux | sed 's|.*/||' | sort -u)
fi
(cd "$root" && find . -mindepth 1 | sort) > "$work/arm.paths"
(cd "$amd64" && find . -mindepth 1 | sort) > "$work/amd64.paths"
[ -z "$vst3_arch" ] || sed -i "s|/Contents/$vst3_arch|/Contents/x86_64-linux|" "$work/arm.paths"
extra=$(LC_ALL=C comm -23 "$work/arm.paths" "$work/amd64.paths")
[ -z "$extra" ] || fail "paths that the amd64 package does not have: $extra"
for path in usr/bin/gatecomp usr/share/gatecomp/digests.txt usr/share/man/man1/gatecomp.1.gz \
            usr/share/doc/gatecomp/copyright usr/share/doc/gatecomp/changelog.gz \
            usr/share/doc/gatecomp/changelog.Debian.gz usr/share/lintian/overrides/gatecomp; do
    [ -f "$root/$path" ] || fail "the package lacks $path"
done
if [ -d "$usr/lib" ]; then
    echo "plugins: $(cd "$usr/lib" && ls -d lv2/* clap/* vst3/* 2> /dev/null | tr '\n' ' ')"
    if [ -d "$usr/lib/lv2" ]; then
        plugins=$(LV2_PATH=$usr/lib/lv2 lv2ls)
        for uri in urn:gatecomp:lv2:mono urn:gatecomp:lv2:stereo; do
            echo "$plugins" | grep -qx "$uri" || fail "lv2ls does not list $uri"
        done
    fi
else
    echo "no plugins in this build"
fi

echo "== binaries as built"
checked=0
for packaged in $(find "$root" -type f | sort); do
    file -b "$packaged" | grep -q '^ELF' || continue
    relative=${packaged#"$usr"/}
    case $relative in
        bin/*) built=$build/$relative ;;
        lib/*) built=$build/bundles/${relative#lib/} ;;
        *) fail "an ELF file outside bin/ and lib/: $relative" ;;
    esac
    [ -f "$built" ] || fail "$relative: no $built in the build"
    file -b "$packaged" | grep -q ', stripped' || fail "$relative is not stripped"
    "$triple-objcopy" -O binary "$built" "$work/built.bin"
    "$triple-objcopy" -O binary "$packaged" "$work/packaged.bin"
    cmp -s "$work/built.bin" "$work/packaged.bin" || fail "$relative loads other bytes than $built"
    [ "$("$triple-nm" -D "$built")" = "$("$triple-nm" -D "$packaged")" ] ||
        fail "$relative exports other symbols than $built"
    checked=$((checked + 1))
done
echo "$checked binaries load and export what the build made"

echo "== the unpacked tool"
tool="$run $usr/bin/gatecomp"
[ "$($tool --version)" = "gatecomp $version" ] || fail "gatecomp --version says $($tool --version)"
$tool selftest > "$work/selftest.txt" || { cat "$work/selftest.txt"; fail "the packaged selftest failed"; }
grep -q "^reference digests $usr/bin/../share/gatecomp/digests.txt\$" "$work/selftest.txt" ||
    { cat "$work/selftest.txt"; fail "the packaged selftest used other digests"; }
grep -q '^2 matched, 0 differed$' "$work/selftest.txt" || fail "selftest: $(tail -1 "$work/selftest.txt")"
(cd "$work" && "$x86" demo take.wav --quiet && $tool process take-input.wav arm.wav --quiet --preset library &&
     "$x86" process take-input.wav x86.wav --quiet --preset library) || fail "a run of the take failed"
"$audio" same "$work/arm.wav" "$work/x86.wav" || fail "the packaged tool does not write the x86_64 tool's samples"
zcat "$usr/share/man/man1/gatecomp.1.gz" | grep -q "loads no deliverable files" ||
    fail "the manual page is not the ARM tool's"
echo "package test passed"
