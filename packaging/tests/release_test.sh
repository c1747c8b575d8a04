#!/bin/sh
# tools/release.sh on this build tree: OUTDIR then holds exactly the release
# files (the Debian package, the Linux tarball, the ARM Linux tarballs where
# the build has ARM builds, the Windows installer where the build has its
# target, the two Windows zips) and SHA256SUMS, which
# lists each of them once and verifies. Each file is the one its own target
# or package configuration makes (the tarball as build/release holds it,
# each zip with its top-level folder), and the tarball's plugins, tool,
# deliverables and manual page are, byte for byte, what the Debian package
# installs.
#
# usage: release_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -eu
source=$1 build=$2 work=$3
out=$work/out
failed=0
fail() { echo "FAIL: $*"; failed=1; }

rm -rf "$work"
mkdir -p "$work"
conf() { sed -n "s/^$1='\(.*\)'\$/\1/p" "$build/packaging/release.conf"; }
version=$(conf version)
deb_revision=$(conf deb_revision)
release_dir=$(conf release_dir)
windows_installer_target=$(conf windows_installer_target)
arm_builds=$(conf arm_builds)
[ -n "$version" ] || { echo "FAIL: no version in $build/packaging/release.conf"; exit 1; }
if command -v shellcheck > /dev/null; then
    shellcheck "$source/tools/release.sh" || fail "shellcheck tools/release.sh"
fi
# An earlier release file is replaced, anything else in OUTDIR stays.
mkdir -p "$out"
echo stale > "$out/gatecomp-$version-linux-x86_64.tar.gz"
echo mine > "$out/notes.txt"
"$source/tools/release.sh" "$out" "$build" > "$work/release.log" 2>&1 ||
    { cat "$work/release.log"; echo "FAIL: tools/release.sh"; exit 1; }
cat "$work/release.log"

expected="gatecomp_${version}-${deb_revision}_amd64.deb gatecomp-$version-linux-x86_64.tar.gz
gatecomp-plugins-$version-x86_64-windows.zip gatecomp-$version-i686-windows.zip"
if [ "$windows_installer_target" = 1 ]; then
    expected="$expected gatecomp-$version-windows-x64-setup.exe"
else
    grep -q "no Windows installer" "$work/release.log" || fail "the release does not say it has no Windows installer"
fi
for arm_build in $arm_builds; do
    expected="$expected gatecomp-$version-linux-$(basename "$arm_build" -linux).tar.gz"
    case $(basename "$arm_build") in
        aarch64-linux) expected="$expected gatecomp_${version}-${deb_revision}_arm64.deb" ;;
        armhf-linux) expected="$expected gatecomp_${version}-${deb_revision}_armhf.deb" ;;
    esac
done
echo "$expected" | tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort > "$work/expected"
(cd "$out" && ls) | grep -v -x -e SHA256SUMS -e notes.txt | LC_ALL=C sort > "$work/present"
cmp -s "$work/expected" "$work/present" ||
    { fail "OUTDIR holds other files than the release files:"; diff "$work/expected" "$work/present" || true; }
[ "$(cat "$out/notes.txt")" = mine ] || fail "the release touched a file of its own in OUTDIR"
while read -r file; do
    [ -s "$out/$file" ] || fail "$file is empty"
done < "$work/expected"

echo "== SHA256SUMS"
[ -f "$out/SHA256SUMS" ] || { echo "FAIL: no SHA256SUMS"; exit 1; }
awk '{ print $2 }' "$out/SHA256SUMS" | LC_ALL=C sort > "$work/summed"
cmp -s "$work/expected" "$work/summed" ||
    { fail "SHA256SUMS does not list each release file once:"; diff "$work/expected" "$work/summed" || true; }
(cd "$out" && sha256sum -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"

echo "== each file is the one its target makes"
cmp -s "$out/gatecomp-$version-linux-x86_64.tar.gz" "$release_dir/gatecomp-$version-linux-x86_64.tar.gz" ||
    fail "the tarball is not build/release's"
for arm_build in $arm_builds; do
    arm_tarball=gatecomp-$version-linux-$(basename "$arm_build" -linux).tar.gz
    cmp -s "$out/$arm_tarball" "$arm_build/release/$arm_tarball" || fail "$arm_tarball is not $arm_build/release's"
done
for arch in arm64 armhf; do
    arm_deb=$out/gatecomp_${version}-${deb_revision}_$arch.deb
    [ -f "$arm_deb" ] || continue
    [ "$(dpkg-deb -f "$arm_deb" Architecture)" = "$arch" ] || fail "$(basename "$arm_deb") is not for $arch"
    [ "$(dpkg-deb -f "$arm_deb" Version)" = "$version-$deb_revision" ] ||
        fail "$(basename "$arm_deb") is not version $version-$deb_revision"
done
if [ "$windows_installer_target" = 1 ]; then
    cmp -s "$out/gatecomp-$version-windows-x64-setup.exe" "$release_dir/gatecomp-$version-windows-x64-setup.exe" ||
        fail "the installer is not build/release's"
fi
for zip in "gatecomp-plugins-$version-x86_64-windows:README.txt" "gatecomp-$version-i686-windows:README.txt"; do
    unzip -Z1 "$out/${zip%%:*}.zip" > "$work/zip.list" 2> /dev/null || { fail "${zip%%:*}.zip is no zip"; continue; }
    grep -qx "${zip%%:*}/${zip#*:}" "$work/zip.list" || fail "${zip%%:*}.zip has no ${zip%%:*}/${zip#*:}"
done
[ "$(dpkg-deb -f "$out/gatecomp_${version}-${deb_revision}_amd64.deb" Version)" = "$version-$deb_revision" ] ||
    fail "the package is not version $version-$deb_revision"

echo "== the tarball holds what the package installs"
mkdir -p "$work/deb" "$work/tar"
dpkg-deb -x "$out/gatecomp_${version}-${deb_revision}_amd64.deb" "$work/deb"
tar xzf "$out/gatecomp-$version-linux-x86_64.tar.gz" -C "$work/tar"
top=$work/tar/gatecomp-$version-linux-x86_64
for path in bin/gatecomp lib/lv2/gatecomp.lv2 lib/clap/gatecomp lib/vst3/gatecomp-mono.vst3 lib/vst3/gatecomp-stereo.vst3 \
            lib/gatecomp/x86_64-linux share/gatecomp/digests.txt share/man/man1/gatecomp.1.gz; do
    diff -r "$work/deb/usr/$path" "$top/$path" > "$work/diff.log" 2>&1 ||
        { fail "the tarball's $path is not the package's:"; head -n 5 "$work/diff.log"; }
done

[ $failed = 0 ] || exit 1
echo "release test passed"
