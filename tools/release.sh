#!/bin/sh
# Makes every release file from a configured build tree and puts them in
# OUTDIR with their checksums:
#
#   gatecomp_<version>-<revision>_amd64.deb         the Debian package (CPack)
#   gatecomp-<version>-linux-x86_64.tar.gz          the Linux tarball (gatecomp_linux_tarball)
#   gatecomp-<version>-linux-aarch64.tar.gz,        the ARM Linux tarballs (gatecomp_linux_tarball in
#   gatecomp-<version>-linux-armhf.tar.gz           each ARM build, where the build has ARM builds)
#   gatecomp_<version>-<revision>_arm64.deb,        and their Debian packages (cpack in each ARM build)
#   gatecomp_<version>-<revision>_armhf.deb
#   gatecomp-<version>-windows-x64-setup.exe        the Windows installer (gatecomp_windows_installer,
#                                                   where the build has that target)
#   gatecomp-plugins-<version>-x86_64-windows.zip   the 64-bit Windows plugins (cpack in the cross build)
#   gatecomp-<version>-i686-windows.zip             the Windows host kit (cpack in the cross build)
#   SHA256SUMS                                      for `sha256sum -c SHA256SUMS`
#
# It builds the tree first (`cmake --build`, GATECOMP_RELEASE_JOBS jobs, by
# default one per processor). Earlier release files in OUTDIR are replaced;
# nothing else there is touched.
#
# usage: tools/release.sh OUTDIR [BUILD_DIR]   (BUILD_DIR: build)
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then echo "usage: tools/release.sh OUTDIR [BUILD_DIR]" >&2; exit 2; fi
source=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$source/build}
fail() { echo "release: $*" >&2; exit 1; }

[ -f "$build/packaging/release.conf" ] || fail "$build is not a configured build tree (cmake -S . -B $build)"
build=$(cd "$build" && pwd)
# What the build's configuration says (cmake/tarball.cmake writes it).
conf() { sed -n "s/^$1='\(.*\)'\$/\1/p" "$build/packaging/release.conf"; }
version=$(conf version)
deb_revision=$(conf deb_revision)
release_dir=$(conf release_dir)
windows_kit_build=$(conf windows_kit_build)
windows_plugins_build=$(conf windows_plugins_build)
windows_installer_target=$(conf windows_installer_target)
arm_builds=$(conf arm_builds)
for value in "$version" "$deb_revision" "$release_dir"; do
    [ -n "$value" ] || fail "$build/packaging/release.conf is incomplete"
done
[ -n "$windows_kit_build" ] || fail "this build makes no Windows kit (configure with -DGATECOMP_WINDOWS=ON)"
[ -n "$windows_plugins_build" ] ||
    fail "this build makes no 64-bit Windows plugins (install x86_64-w64-mingw32-g++-posix and configure again)"
mkdir -p "$1"
out=$(cd "$1" && pwd)
scratch=$build/packaging/release-scratch
jobs=${GATECOMP_RELEASE_JOBS:-$(nproc)}

deb=gatecomp_${version}-${deb_revision}_amd64.deb
tarball=gatecomp-$version-linux-x86_64.tar.gz
installer=gatecomp-$version-windows-x64-setup.exe
plugins_zip=gatecomp-plugins-$version-x86_64-windows.zip
kit_zip=gatecomp-$version-i686-windows.zip
(cd "$out" && rm -f "$deb" "$tarball" "$installer" "$plugins_zip" "$kit_zip" SHA256SUMS \
                    "gatecomp-$version-linux-aarch64.tar.gz" "gatecomp-$version-linux-armhf.tar.gz" \
                    "gatecomp_$version-${deb_revision}_arm64.deb" "gatecomp_$version-${deb_revision}_armhf.deb")
rm -rf "$scratch"
mkdir -p "$scratch"
files=

step() {  # LOG COMMAND...: runs COMMAND, its output in LOG, shown if it fails
    log=$scratch/$1
    shift
    "$@" > "$log" 2>&1 || { tail -n 40 "$log" >&2; fail "failed: $*"; }
}
take() {  # FILE: a made release file into OUTDIR
    [ -f "$1" ] || fail "no $1"
    cp "$1" "$out/"
    files="$files $(basename "$1")"
    echo "  $(basename "$1")"
}

echo "== building $build"
step build.log cmake --build "$build" -j "$jobs"

echo "== release files"
step deb.log cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb"
take "$scratch/deb/$deb"
step tarball.log cmake --build "$build" --target gatecomp_linux_tarball
take "$release_dir/$tarball"
if [ -n "$arm_builds" ]; then
    for arm_build in $arm_builds; do
        platform=$(basename "$arm_build")
        step "tarball-$platform.log" cmake --build "$arm_build" --target gatecomp_linux_tarball
        # The one tarball of this version the ARM build makes, by its name there.
        arm_tarball=$(find "$arm_build/release" -maxdepth 1 -name "gatecomp-$version-linux-*.tar.gz")
        [ "$(echo "$arm_tarball" | wc -w)" -eq 1 ] || fail "expected one tarball in $arm_build/release: $arm_tarball"
        take "$arm_tarball"
        step "deb-$platform.log" cpack --config "$arm_build/CPackConfig.cmake" -B "$scratch/deb-$platform"
        arm_deb=$(find "$scratch/deb-$platform" -maxdepth 1 -name "gatecomp_$version-${deb_revision}_*.deb")
        [ "$(echo "$arm_deb" | wc -w)" -eq 1 ] || fail "expected one package from $arm_build: $arm_deb"
        take "$arm_deb"
    done
else
    echo "  (no ARM Linux tarballs: this build has no ARM builds)"
fi
if [ "$windows_installer_target" = 1 ]; then
    step installer.log cmake --build "$build" --target gatecomp_windows_installer
    take "$release_dir/$installer"
else
    echo "  (no Windows installer: this build has no gatecomp_windows_installer target)"
fi
step plugins_zip.log cpack -G ZIP --config "$windows_plugins_build/CPackConfig.cmake" -B "$scratch/plugins"
take "$scratch/plugins/$plugins_zip"
step kit_zip.log cpack -G ZIP --config "$windows_kit_build/CPackConfig.cmake" -B "$scratch/kit"
take "$scratch/kit/$kit_zip"

# shellcheck disable=SC2086 # the names hold no spaces
(cd "$out" && sha256sum -- $files > SHA256SUMS && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
rm -rf "$scratch"
echo "== $out"
(cd "$out" && cat SHA256SUMS)
