#!/bin/sh
# Makes gatecomp-VERSION-linux-MACHINE.tar.gz in OUT_DIR from a built tree:
# stages the install rules of the tool, the deliverables, the LV2 bundle,
# the CLAP and VST3 plugins and the manual page under /usr (cmake --install
# with DESTDIR, as CPack does for the Debian package), strips them with the
# package's own script, and lays them out as a prefix:
#
#   gatecomp-VERSION-linux-MACHINE/
#     README.txt  install.sh  copyright  CHANGELOG.md
#     bin/gatecomp
#     DIST_DIR/x86_64-linux/line<N>/_ZV_<TARGET>.so   (the tool's deliverables, with DIST_DIR)
#     share/gatecomp/digests.txt                      (gatecomp selftest)
#     share/man/man1/gatecomp.1.gz
#     lib/lv2/gatecomp.lv2/
#     lib/clap/gatecomp/   (gatecomp-mono.clap, gatecomp-stereo.clap, deliverables/)
#     lib/vst3/gatecomp-mono.vst3/, lib/vst3/gatecomp-stereo.vst3/
#
# Without DIST_DIR (the ARM builds, whose tool and plugins have the
# processing compiled in) there are no deliverables to stage or keep.
#
# The archive depends only on the files: names sorted, owner root, every
# time stamp SOURCE_DATE_EPOCH (else the last commit's time), gzip -n.
#
# usage: make_tarball.sh [--machine MACHINE] [--strip STRIP] BUILD_DIR SOURCE_DIR VERSION OUT_DIR CONFIGURED_DIR
#                        LV2_DIR CLAP_DIR VST3_DIR [DIST_DIR]
#   MACHINE names the tarball (x86_64 unless given); STRIP is the strip
#   program of the binaries' machine (strip unless given);
#   CONFIGURED_DIR holds install.sh and README.txt with the version filled in;
#   LV2_DIR, CLAP_DIR, VST3_DIR and DIST_DIR are the install rules' directories
#   (relative to the prefix).
set -eu
usage="usage: make_tarball.sh [--machine MACHINE] [--strip STRIP] BUILD_DIR SOURCE_DIR VERSION OUT_DIR CONFIGURED_DIR LV2_DIR CLAP_DIR VST3_DIR [DIST_DIR]"
machine=x86_64 strip=
while [ $# -gt 0 ]; do
    case $1 in
        --machine) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; machine=$2; shift 2 ;;
        --strip) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; strip=$2; shift 2 ;;
        *) break ;;
    esac
done
[ $# -eq 8 ] || [ $# -eq 9 ] || { echo "$usage" >&2; exit 2; }
build=$1 source=$2 version=$3 out=$4 configured=$5 lv2_dir=$6 clap_dir=$7 vst3_dir=$8 dist_dir=${9:-}
name=gatecomp-$version-linux-$machine
stage=$build/packaging/tarball-stage
destdir=$stage/destdir
usr=$destdir/usr
top=$stage/$name

fail() { echo "make_tarball: $*" >&2; exit 1; }

rm -rf "$stage"
mkdir -p "$stage" "$out"
components="tool deliverables lv2 plugins doc"
[ -n "$dist_dir" ] || components="tool lv2 plugins doc"
for component in $components; do
    DESTDIR=$destdir cmake --install "$build" --prefix /usr --component "$component" >> "$stage/install.log" 2>&1 ||
        { cat "$stage/install.log" >&2; fail "cmake --install --component $component failed"; }
done
# The tool loads this platform's deliverables only.
if [ -n "$dist_dir" ]; then
    for platform in "$usr/$dist_dir"/*; do
        [ "$(basename "$platform")" = x86_64-linux ] || rm -rf "$platform"
    done
fi
cmake -DCPACK_TEMPORARY_INSTALL_DIRECTORY="$destdir" -DCPACK_PACKAGING_INSTALL_PREFIX=/usr \
      -DCPACK_GATECOMP_STRIP_PROGRAMS=bin/gatecomp -DCPACK_GATECOMP_STRIP="$strip" \
      -P "$source/cmake/debian/strip.cmake" ||
    fail "stripping the staged files failed"

mkdir -p "$top/bin" "$top/lib/lv2" "$top/lib/clap" "$top/lib/vst3" "$top/share/man/man1"
[ -z "$dist_dir" ] || mkdir -p "$top/$(dirname "$dist_dir")"
move() {  # FROM (staged, relative to usr) TO (relative to the tarball's top)
    [ -e "$usr/$1" ] || fail "the install rules staged no $1"
    mv "$usr/$1" "$top/$2"
}
move bin/gatecomp bin/gatecomp
[ -z "$dist_dir" ] || move "$dist_dir" "$dist_dir"
move share/gatecomp share/gatecomp
move share/man/man1/gatecomp.1.gz share/man/man1/gatecomp.1.gz
move "$lv2_dir/gatecomp.lv2" lib/lv2/gatecomp.lv2
move "$clap_dir/gatecomp" lib/clap/gatecomp
for variant in mono stereo; do
    move "$vst3_dir/gatecomp-$variant.vst3" "lib/vst3/gatecomp-$variant.vst3"
done
cp "$configured/README.txt" "$source/cmake/debian/copyright" "$source/CHANGELOG.md" "$top/"
cp "$configured/install.sh" "$top/install.sh"
chmod 755 "$top/install.sh"

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2> /dev/null || date +%s)}
tarball=$out/$name.tar.gz
(cd "$stage" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
                    --mode='u+rwX,go+rX,go-w' -cf - "$name") | gzip -9n > "$tarball.part"
mv "$tarball.part" "$tarball"
rm -rf "$stage"
echo "made $tarball"
