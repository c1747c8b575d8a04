#!/bin/sh
# The Linux tarball of an ARM build (arm/tarball.cmake) as a user gets it:
# built by its target, it unpacks to one folder gatecomp-VERSION-linux-MACHINE
# holding what the build's install rules stage for the Debian package of the
# tool and the plugins (the same files, the binaries stripped and of the
# target's machine, the VST3 binaries in the folder VST3 hosts look in on
# that machine) and no deliverables; its README.txt and install.sh name the
# machine and say nothing of deliverables or of x86_64 folders.
#
# Installed into a fresh HOME, with an ldd that asks the target's loader
# under qemu-user, so that install.sh checks the libraries of every binary
# it installs: each format's files, and only those, are in the per-user
# places, as the tarball has them; lv2ls lists both LV2 plugins from ~/.lv2;
# under qemu-user the installed tool says its version and passes selftest on
# its installed digests, and our LV2 host, CLAP host and VST3 loader of the
# target give, from the installed plugins, the installed tool's output bit
# for bit (the LV2 plugins with their default, the shared gate detector).
# Installing again changes nothing; --uninstall leaves HOME empty again.
# Where the target's loader finds no libsndfile, install.sh names its
# package and installs nothing.
#
# usage: tarball_test.sh ARM_BUILD MACHINE TRIPLE "RUN" LOADER VERSION AUDIO_TOOL WORK_DIR
#   ARM_BUILD: the build of arm/ (build/<platform>); MACHINE: aarch64 or armhf;
#   RUN: the command that runs a program of the target ("qemu-aarch64 -L /");
#   LOADER: the target's dynamic loader (/lib/ld-linux-aarch64.so.1)
set -eu
[ $# -eq 8 ] || { echo "usage: tarball_test.sh ARM_BUILD MACHINE TRIPLE RUN LOADER VERSION AUDIO_TOOL WORK_DIR" >&2; exit 2; }
build=$1 machine=$2 triple=$3 run=$4 loader=$5 version=$6 audio_tool=$7 work=$8
name=gatecomp-$version-linux-$machine
# The machine as the ELF header and the VST3 hosts of the target name it.
case $machine in
    aarch64) elf_machine=AArch64 vst3_arch=aarch64-linux ;;
    armhf) elf_machine=ARM vst3_arch=armv7l-linux ;;
    *) echo "tarball test: no machine $machine" >&2; exit 2 ;;
esac
failed=0
fail() { echo "FAIL: $*"; failed=1; }
stop() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work/unpacked"
cmake --build "$build" --target gatecomp_linux_tarball > "$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log"; stop "building gatecomp_linux_tarball in $build"; }
tarball=$build/release/$name.tar.gz
[ -f "$tarball" ] || stop "no $tarball"
echo "== $(basename "$tarball")"
tops=$(tar tzf "$tarball" | cut -d/ -f1 | sort -u)
[ "$tops" = "$name" ] || stop "the tarball unpacks to $tops, not $name/"
(cd "$work/unpacked" && tar xzf "$tarball")
top=$work/unpacked/$name

echo "== contents"
for file in README.txt install.sh copyright CHANGELOG.md bin/gatecomp share/man/man1/gatecomp.1.gz \
            share/gatecomp/digests.txt lib/lv2/gatecomp.lv2/manifest.ttl lib/lv2/gatecomp.lv2/gatecomp.ttl \
            lib/lv2/gatecomp.lv2/presets.ttl lib/lv2/gatecomp.lv2/gatecomp_lv2.so lib/lv2/gatecomp.lv2/gatecomp_lv2_ui.so \
            lib/clap/gatecomp/gatecomp-mono.clap lib/clap/gatecomp/gatecomp-stereo.clap \
            lib/vst3/gatecomp-mono.vst3/Contents/$vst3_arch/gatecomp-mono.so \
            lib/vst3/gatecomp-stereo.vst3/Contents/$vst3_arch/gatecomp-stereo.so; do
    [ -f "$top/$file" ] || fail "the tarball lacks $file"
done
for file in install.sh bin/gatecomp; do
    [ -x "$top/$file" ] || fail "$file is not executable"
done
found=$(cd "$top" && find . -iname '*deliverable*' -o -name '_ZV_*' -o -name 'x86_64-linux')
[ -z "$found" ] || fail "the tarball holds deliverables or x86_64 folders: $found"
grep -q "^gatecomp $version for Linux $machine\$" "$top/README.txt" ||
    fail "README.txt's title does not name version $version and $machine: $(head -n 1 "$top/README.txt")"
grep -q "^# Installs gatecomp $version ($machine Linux) " "$top/install.sh" || fail "install.sh does not name $machine"
for file in README.txt install.sh; do
    grep -n -i -e deliverable -e 'x86_64-linux' -e 'lib/gatecomp' "$top/$file" > "$work/mentions" &&
        fail "$file speaks of deliverables or x86_64 folders: $(cat "$work/mentions")"
done
if command -v shellcheck > /dev/null; then
    shellcheck "$top/install.sh" || fail "shellcheck install.sh"
fi

echo "== what the package's install rules stage"
# The tool, plugins and documents as the Debian package stages them, before
# stripping; the tarball keeps all but the package's own documents.
staged=$work/staged
for component in tool plugins doc; do
    DESTDIR=$staged cmake --install "$build" --prefix /usr --component "$component" > /dev/null 2>&1 ||
        stop "staging $build's $component failed"
done
(cd "$staged/usr" && find bin lib share/gatecomp share/man -type f | LC_ALL=C sort) > "$work/staged.files"
(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
     grep -v -x -e README.txt -e install.sh -e copyright -e CHANGELOG.md) > "$work/tarball.files"
cmp -s "$work/staged.files" "$work/tarball.files" ||
    { fail "the tarball holds other files than the install rules stage:"; diff "$work/staged.files" "$work/tarball.files"; }
cmp -s "$top/copyright" "$staged/usr/share/doc/gatecomp/copyright" || fail "copyright is not the package's"
elves=0
while read -r file; do
    [ -f "$top/$file" ] || continue
    if ! file -b "$top/$file" | grep -q '^ELF'; then
        cmp -s "$staged/usr/$file" "$top/$file" || fail "$file is not the staged one"
        continue
    fi
    elves=$((elves + 1))
    readelf -h "$top/$file" | grep -q "Machine: *$elf_machine\$" || fail "$file is not of the $elf_machine machine"
    file -b "$top/$file" | grep -q ', stripped' || fail "$file is not stripped"
    "$triple-objcopy" -O binary "$staged/usr/$file" "$work/staged.bin"
    "$triple-objcopy" -O binary "$top/$file" "$work/tarball.bin"
    cmp -s "$work/staged.bin" "$work/tarball.bin" || fail "$file loads other bytes than the staged one"
    [ "$("$triple-nm" -D "$staged/usr/$file")" = "$("$triple-nm" -D "$top/$file")" ] ||
        fail "$file exports other symbols than the staged one"
done < "$work/staged.files"
echo "$elves binaries of the target, stripped, load and export what the build made"

# ldd for the target's binaries: its loader lists their libraries under
# qemu-user. Each call's file goes into ldd.log; GATECOMP_TEST_MISSING (a
# soname) is reported not found.
mkdir -p "$work/ldd"
cat > "$work/ldd/ldd" <<LDD
#!/bin/sh
echo "\$1" >> "$work/ldd.log"
out=\$($run "$loader" --list "\$1" 2>&1) && status=0 || status=\$?
if [ -n "\${GATECOMP_TEST_MISSING:-}" ]; then
    printf '%s\n' "\$out" | sed "s|^\(\t\$GATECOMP_TEST_MISSING\) => .*|\1 => not found|"
else
    printf '%s\n' "\$out"
fi
exit \$status
LDD
chmod +x "$work/ldd/ldd"
ldd_path=$work/ldd:$PATH

# The state of a directory tree: every entry with its type and mode, and
# each file's checksum.
snapshot() {  # DIR OUT
    (cd "$1" && find . -printf '%y %m %p\n' | LC_ALL=C sort
     find . -type f -exec sha256sum {} + | LC_ALL=C sort -k 2) > "$2"
}

echo "== for one user"
home=$work/home
mkdir -p "$home"
rm -f "$work/ldd.log"
HOME=$home PATH=$ldd_path "$top/install.sh" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log"; stop "install.sh failed"; }
# install.sh checked the libraries of every binary it installs.
(cd "$top" && find . -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' sh {} \; -print | sed "s|^\.|$top|" |
     LC_ALL=C sort) > "$work/elves"
LC_ALL=C sort -u "$work/ldd.log" | cmp -s - "$work/elves" ||
    { fail "install.sh checked the libraries of other files than the binaries:"; LC_ALL=C sort -u "$work/ldd.log" |
      diff "$work/elves" - || true; }
# Each format's files where its hosts look, as the tarball has them, and
# nothing else.
for item in lib/lv2/gatecomp.lv2:.lv2/gatecomp.lv2 lib/clap/gatecomp:.clap/gatecomp \
            lib/vst3/gatecomp-mono.vst3:.vst3/gatecomp-mono.vst3 lib/vst3/gatecomp-stereo.vst3:.vst3/gatecomp-stereo.vst3 \
            bin/gatecomp:.local/bin/gatecomp share/man/man1/gatecomp.1.gz:.local/share/man/man1/gatecomp.1.gz \
            share/gatecomp/digests.txt:.local/share/gatecomp/digests.txt; do
    diff -r "$top/${item%%:*}" "$home/${item#*:}" > "$work/diff.log" 2>&1 ||
        { fail "HOME/${item#*:} is not the tarball's ${item%%:*}:"; head -n 5 "$work/diff.log"; }
done
(cd "$home" && find . -type f | LC_ALL=C sort) > "$work/installed.files"
(cd "$top" && find lib/lv2 lib/clap lib/vst3 -type f |
     sed 's|^lib/lv2/|./.lv2/|; s|^lib/clap/|./.clap/|; s|^lib/vst3/|./.vst3/|'
 printf '%s\n' ./.local/bin/gatecomp ./.local/share/man/man1/gatecomp.1.gz ./.local/share/gatecomp/digests.txt \
     ./.local/share/gatecomp/install-manifest.txt) | LC_ALL=C sort > "$work/expected.files"
cmp -s "$work/expected.files" "$work/installed.files" ||
    { fail "HOME holds other files than the installed ones:"; diff "$work/expected.files" "$work/installed.files" || true; }
list=$(env -u LV2_PATH HOME="$home" lv2ls)
for uri in urn:gatecomp:lv2:mono urn:gatecomp:lv2:stereo; do
    echo "$list" | grep -qx "$uri" || fail "lv2ls (default path) does not list $uri from HOME/.lv2"
done

echo "== the installed tool and plugins under qemu-user"
tool="$run $home/.local/bin/gatecomp"
[ "$(HOME=$home $tool --version)" = "gatecomp $version" ] || fail "gatecomp --version says $(HOME=$home $tool --version)"
HOME=$home $tool selftest > "$work/selftest.txt" 2>&1 || { cat "$work/selftest.txt"; fail "the installed selftest failed"; }
grep -q "^reference digests $home/.local/bin/../share/gatecomp/digests.txt\$" "$work/selftest.txt" ||
    fail "the installed selftest used other digests: $(grep '^reference digests' "$work/selftest.txt")"
grep -q '^2 matched, 0 differed$' "$work/selftest.txt" || fail "selftest: $(tail -n 1 "$work/selftest.txt")"
for variant in mono stereo; do
    if [ $variant = mono ]; then channels=1; else channels=2; fi
    take=$work/take-$variant.wav
    "$audio_tool" make "$take" $channels float 24000
    rm -f "$work"/out-*.wav
    # (The LV2 plugins' gate detector is the shared one by default.)
    if ! HOME=$home $tool process "$take" "$work/out-tool.wav" --quiet ||
       ! HOME=$home $tool process "$take" "$work/out-tool-shared.wav" --quiet --gate-detector shared; then
        fail "the installed gatecomp process failed"
        continue
    fi
    HOME=$home $run "$build/gatecomp_lv2_host" "$home/.lv2/gatecomp.lv2" "urn:gatecomp:lv2:$variant" \
        --in "$take" --out "$work/out-lv2.wav" > /dev/null || fail "HOME/.lv2/gatecomp.lv2, $variant, in our LV2 host"
    HOME=$home $run "$build/gatecomp_clap_host" "$home/.clap/gatecomp/gatecomp-$variant.clap" \
        --in "$take" --out "$work/out-clap.wav" > /dev/null || fail "HOME/.clap/gatecomp/gatecomp-$variant.clap"
    HOME=$home $run "$build/gatecomp_vst3_loader" "$home/.vst3/gatecomp-$variant.vst3" \
        --in "$take" --out "$work/out-vst3.wav" > /dev/null || fail "HOME/.vst3/gatecomp-$variant.vst3"
    for case in lv2:out-tool-shared clap:out-tool vst3:out-tool; do
        format=${case%%:*}
        [ -f "$work/out-$format.wav" ] || continue
        "$audio_tool" same "$work/out-$format.wav" "$work/${case#*:}.wav" > /dev/null ||
            fail "the installed $format $variant plugin does not sound like the installed gatecomp process"
    done
done

snapshot "$home" "$work/installed"
HOME=$home PATH=$ldd_path "$top/install.sh" > "$work/again.log" 2>&1 || fail "installing again failed"
snapshot "$home" "$work/again"
cmp -s "$work/installed" "$work/again" || fail "installing again changed the installation"
HOME=$home PATH=$ldd_path "$top/install.sh" --uninstall > "$work/uninstall.log" 2>&1 || fail "--uninstall failed"
[ -z "$(ls -A "$home")" ] || fail "--uninstall leaves in HOME: $(cd "$home" && find . -mindepth 1 | head -n 5 | tr '\n' ' ')"

echo "== a missing library"
mkdir -p "$work/home-missing"
if HOME=$work/home-missing PATH=$ldd_path GATECOMP_TEST_MISSING=libsndfile.so.1 "$top/install.sh" \
        > "$work/missing.log" 2>&1; then
    fail "without libsndfile.so.1, install.sh installed"
fi
grep -qF "libsndfile.so.1 (Debian, Ubuntu: libsndfile1" "$work/missing.log" ||
    fail "without libsndfile.so.1, install.sh does not name its package: $(cat "$work/missing.log")"
[ -z "$(ls -A "$work/home-missing")" ] || fail "without libsndfile.so.1, install.sh wrote into HOME"

[ $failed = 0 ] || exit 1
echo "tarball test passed"
