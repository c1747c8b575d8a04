#!/bin/sh
# The Linux tarball as a user gets it: built by its target, unpacked into a
# scratch directory, it holds one folder gatecomp-VERSION-linux-x86_64 with
# the installer, the README and the three plugin formats and the tool; every
# library its binaries take from the system beyond the C and C++ runtimes is
# named in the README and known to install.sh.
#
# Installed by a user into a fresh HOME: only the per-user places get files;
# lv2ls (on its default path, ~/.lv2) lists both LV2 plugins from there, our
# CLAP host and VST3 loader load the plugins from ~/.clap and ~/.vst3 and
# their output equals the installed tool's `gatecomp process` bit for bit,
# the tool runs (`--help`, on its own deliverables) and man finds its page; a
# second install changes nothing, and --uninstall leaves HOME as it was, also
# a HOME that already had some of those directories. Where a library is
# missing (ldd says so), install.sh names the package and installs nothing.
# With --system under a staging root (GATECOMP_INSTALL_ROOT): the same
# places under usr/local, HOME untouched; moved elsewhere, the staged tree
# uninstalls to what it was.
#
# usage: tarball_test.sh BUILD_DIR VERSION CLAP_HOST VST3_LOADER AUDIO_TOOL WORK_DIR
set -eu
build=$1 version=$2 clap_host=$3 vst3_loader=$4 audio_tool=$5 work=$6
name=gatecomp-$version-linux-x86_64
failed=0
fail() { echo "FAIL: $*"; failed=1; }
stop() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work/unpacked"
cmake --build "$build" --target gatecomp_linux_tarball > "$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log"; stop "building gatecomp_linux_tarball"; }
tarball=$build/release/$name.tar.gz
[ -f "$tarball" ] || stop "no $tarball"
echo "== $(basename "$tarball")"
tops=$(tar tzf "$tarball" | cut -d/ -f1 | sort -u)
[ "$tops" = "$name" ] || stop "the tarball unpacks to $tops, not $name/"
(cd "$work/unpacked" && tar xzf "$tarball")
top=$work/unpacked/$name

echo "== contents"
for file in README.txt install.sh copyright bin/gatecomp share/man/man1/gatecomp.1.gz share/gatecomp/digests.txt \
            lib/lv2/gatecomp.lv2/manifest.ttl lib/lv2/gatecomp.lv2/gatecomp_lv2.so \
            lib/clap/gatecomp/gatecomp-mono.clap lib/clap/gatecomp/gatecomp-stereo.clap \
            lib/vst3/gatecomp-mono.vst3/Contents/x86_64-linux/gatecomp-mono.so \
            lib/vst3/gatecomp-stereo.vst3/Contents/x86_64-linux/gatecomp-stereo.so; do
    [ -f "$top/$file" ] || fail "the tarball lacks $file"
done
for file in install.sh bin/gatecomp; do
    [ -x "$top/$file" ] || fail "$file is not executable"
done
grep -q "^gatecomp $version for Linux x86_64" "$top/README.txt" || fail "README.txt does not name version $version"
# Each plugin carries the deliverables the tool has.
(cd "$top/lib/gatecomp/x86_64-linux" && find . -name '_ZV_*.so' | sort) > "$work/deliverables"
[ -s "$work/deliverables" ] || fail "the tool has no deliverables"
for dir in lib/lv2/gatecomp.lv2/deliverables lib/clap/gatecomp/deliverables \
           lib/vst3/gatecomp-mono.vst3/Contents/Resources/deliverables \
           lib/vst3/gatecomp-stereo.vst3/Contents/Resources/deliverables; do
    (cd "$top/$dir" && find . -name '_ZV_*.so' | sort) | cmp -s - "$work/deliverables" ||
        fail "$dir does not hold the tool's deliverables"
done
# What comes from the system beyond the C and C++ runtimes is named for the
# user, in README.txt and by install.sh.
for binary in "$top"/bin/gatecomp "$top"/lib/lv2/gatecomp.lv2/*.so "$top"/lib/clap/gatecomp/*.clap \
              "$top"/lib/vst3/*.vst3/Contents/x86_64-linux/*.so; do
    readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
done | sort -u | grep -v -E '^(libc|libm|libdl|libpthread|libstdc\+\+|libgcc_s)\.so\.' > "$work/system-libraries"
for soname in libsndfile.so.1 libcairo.so.2; do
    grep -qx "$soname" "$work/system-libraries" ||
        fail "the binaries no longer link $soname: $(tr '\n' ' ' < "$work/system-libraries")"
done
while read -r soname; do
    grep -q "^  $soname " "$top/README.txt" || fail "README.txt does not name $soname, which the binaries link"
    grep -q "^        ${soname%%.so.*}\.so\.\*) " "$top/install.sh" || fail "install.sh knows no package of $soname"
done < "$work/system-libraries"
if command -v shellcheck > /dev/null; then
    shellcheck "$top/install.sh" || fail "shellcheck install.sh"
fi

# The state of a directory tree: every entry with its type and mode, and
# each file's size and checksum.
snapshot() {  # DIR OUT
    (cd "$1" && find . -printf '%y %m %p\n' | LC_ALL=C sort > "$2.entries"
     find . -type f -exec sha256sum {} + | LC_ALL=C sort -k 2 > "$2.sums")
    cat "$2.entries" "$2.sums" > "$2"
}
same_state() {  # BEFORE AFTER WHAT
    cmp -s "$1" "$2" || { fail "$3:"; diff "$1" "$2" | head -n 20; }
}
# Installed files may only be in these places (relative to HOME).
user_places='./.lv2/gatecomp.lv2 ./.clap/gatecomp ./.vst3/gatecomp-mono.vst3 ./.vst3/gatecomp-stereo.vst3
./.local/bin/gatecomp ./.local/share/man/man1/gatecomp.1.gz ./.local/lib/gatecomp/x86_64-linux
./.local/share/gatecomp/digests.txt ./.local/share/gatecomp/install-manifest.txt'
only_in_places() {  # BEFORE.entries AFTER.entries PLACES WHAT
    LC_ALL=C comm -13 "$1" "$2" | awk '$1 == "f" { print $3 }' > "$work/added"
    [ -s "$work/added" ] || { fail "$4: nothing installed"; return; }
    echo "$3" | tr ' ' '\n' | sed '/^$/d' > "$work/places"
    awk 'NR == FNR { place[++n] = $0; next }
         { ok = 0; for (i = 1; i <= n; i++) if ($0 == place[i] || index($0, place[i] "/") == 1) ok = 1
           if (!ok) print }' "$work/places" "$work/added" > "$work/outside"
    [ -s "$work/outside" ] && fail "$4: files outside the places: $(head -n 5 "$work/outside" | tr '\n' ' ')"
    return 0
}

plugins_run() {  # HOME: the installed plugins, in the per-user places, sound like the installed tool
    home=$1
    for variant in mono stereo; do
        if [ $variant = mono ]; then channels=1; else channels=2; fi
        "$audio_tool" make "$work/take-$variant.wav" $channels float 24000
        rm -f "$work/tool.wav" "$work/clap.wav" "$work/vst3.wav"
        HOME=$home "$home/.local/bin/gatecomp" process "$work/take-$variant.wav" "$work/tool.wav" > /dev/null 2>&1 ||
            { fail "the installed gatecomp process failed"; continue; }
        HOME=$home "$clap_host" "$home/.clap/gatecomp/gatecomp-$variant.clap" \
            --in "$work/take-$variant.wav" --out "$work/clap.wav" > /dev/null || fail "HOME/.clap/gatecomp/gatecomp-$variant.clap"
        HOME=$home "$vst3_loader" "$home/.vst3/gatecomp-$variant.vst3" \
            --in "$work/take-$variant.wav" --out "$work/vst3.wav" > /dev/null || fail "HOME/.vst3/gatecomp-$variant.vst3"
        for format in clap vst3; do
            [ -f "$work/$format.wav" ] || continue
            "$audio_tool" same "$work/$format.wav" "$work/tool.wav" ||
                fail "the installed $format $variant plugin does not sound like the installed gatecomp process"
        done
    done
}

tool_and_page() {  # HOME
    home=$1
    if ! HOME=$home "$home/.local/bin/gatecomp" --help > "$work/help.txt" 2>&1 || ! grep -q "process" "$work/help.txt"; then
        fail "HOME/.local/bin/gatecomp --help: $(head -n 3 "$work/help.txt")"
    fi
    HOME=$home "$home/.local/bin/gatecomp" builds > "$work/builds.txt" 2>&1
    grep -q "^deliverables in $home/.local/bin/../lib/gatecomp/" "$work/builds.txt" ||
        fail "the installed tool does not use its installed deliverables: $(head -n 1 "$work/builds.txt")"
    HOME=$home man -l "$home/.local/share/man/man1/gatecomp.1.gz" 2> /dev/null | grep -q "gatecomp" ||
        fail "man -l does not show HOME/.local/share/man/man1/gatecomp.1.gz"
    # man finds the page by name from ~/.local/bin on the PATH, as it does
    # for every <dir>/../share/man.
    page=$(env -u MANPATH HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin" man -w gatecomp 2> /dev/null || true)
    [ "$page" = "$home/.local/share/man/man1/gatecomp.1.gz" ] || fail "man -w gatecomp finds '$page', not the installed page"
}

lv2_found() {  # HOME
    home=$1
    list=$(env -u LV2_PATH HOME="$home" lv2ls)
    for uri in urn:gatecomp:lv2:mono urn:gatecomp:lv2:stereo; do
        echo "$list" | grep -qx "$uri" || { fail "lv2ls (default path) does not list $uri"; continue; }
        env -u LV2_PATH HOME="$home" lv2info "$uri" | grep -q "Bundle: *file://$home/.lv2/gatecomp.lv2/" ||
            fail "lv2ls finds $uri elsewhere than in HOME/.lv2"
    done
}

# HOMEs to install into: empty, and one that already has some of the
# directories, a file beside ours and an empty directory, which must stay.
echo "== for one user"
for case in fresh lived-in; do
    home=$work/home-$case
    mkdir -p "$home"
    if [ $case = lived-in ]; then
        mkdir -p "$home/.local/bin" "$home/.vst3" "$home/.lv2/other.lv2" "$home/.local/share/man/man1"
        echo "#!/bin/sh" > "$home/.local/bin/other-tool"
        echo "other" > "$home/.lv2/other.lv2/manifest.ttl"
    fi
    snapshot "$home" "$work/$case.before"
    HOME=$home "$top/install.sh" > "$work/$case.install.log" 2>&1 ||
        { cat "$work/$case.install.log"; fail "$case: install.sh failed"; continue; }
    snapshot "$home" "$work/$case.installed"
    only_in_places "$work/$case.before.entries" "$work/$case.installed.entries" "$user_places" "$case"
    if [ $case = fresh ]; then
        lv2_found "$home"
        plugins_run "$home"
        tool_and_page "$home"
    fi
    HOME=$home "$top/install.sh" > "$work/$case.again.log" 2>&1 || fail "$case: installing again failed"
    snapshot "$home" "$work/$case.again"
    same_state "$work/$case.installed" "$work/$case.again" "$case: installing again changed the installation"
    HOME=$home "$top/install.sh" --uninstall > "$work/$case.uninstall.log" 2>&1 || fail "$case: --uninstall failed"
    snapshot "$home" "$work/$case.after"
    same_state "$work/$case.before" "$work/$case.after" "$case: --uninstall does not leave HOME as it was"
done

echo "== a missing library"
# An ldd that reports GATECOMP_TEST_MISSING (a soname) as not found, or
# (old-glibc) a symbol version the C library lacks.
mkdir -p "$work/fake-ldd"
sed "s|@LDD@|$(command -v ldd)|" > "$work/fake-ldd/ldd" <<'LDD'
#!/bin/sh
out=$(@LDD@ "$@" 2>&1) && status=0 || status=$?
case $GATECOMP_TEST_MISSING in
    old-glibc) printf '%s\n\t%s: version `GLIBC_2.99'"'"' not found (required by %s)\n' "$out" /lib/libc.so.6 "$1" ;;
    *) printf '%s\n' "$out" | sed "s|^\(\t$GATECOMP_TEST_MISSING\) => .*|\1 => not found|" ;;
esac
exit $status
LDD
chmod +x "$work/fake-ldd/ldd"
while IFS='|' read -r case expected; do
    [ -n "$case" ] || continue
    mkdir -p "$work/home-$case"
    if HOME=$work/home-$case PATH=$work/fake-ldd:$PATH GATECOMP_TEST_MISSING=$case "$top/install.sh" \
            > "$work/$case.log" 2>&1; then
        fail "without $case, install.sh installed"
    fi
    grep -qF "$expected" "$work/$case.log" || fail "without $case, install.sh does not say $expected: $(cat "$work/$case.log")"
    [ -z "$(ls -A "$work/home-$case")" ] || fail "without $case, install.sh wrote into HOME"
done <<CASES
libsndfile.so.1|Debian, Ubuntu: libsndfile1
libcairo.so.2|Debian, Ubuntu: libcairo2
libX11.so.6|Debian, Ubuntu: libx11-6
old-glibc|glibc 2.34
CASES

echo "== for every user (--system, under a staging root)"
home=$work/home-system
staged=$work/system-staged
mkdir -p "$home" "$staged/usr/local/bin"
echo "#!/bin/sh" > "$staged/usr/local/bin/other-tool"
snapshot "$home" "$work/system-home.before"
snapshot "$staged" "$work/system.before"
if HOME=$home GATECOMP_INSTALL_ROOT=$staged "$top/install.sh" --system > "$work/system.log" 2>&1; then
    snapshot "$home" "$work/system-home.after"
    same_state "$work/system-home.before" "$work/system-home.after" "--system wrote into HOME"
    snapshot "$staged" "$work/system.installed"
    only_in_places "$work/system.before.entries" "$work/system.installed.entries" \
        "./usr/local/lib/lv2/gatecomp.lv2 ./usr/local/lib/clap/gatecomp ./usr/local/lib/vst3/gatecomp-mono.vst3
         ./usr/local/lib/vst3/gatecomp-stereo.vst3 ./usr/local/bin/gatecomp ./usr/local/share/man/man1/gatecomp.1.gz
         ./usr/local/lib/gatecomp/x86_64-linux ./usr/local/share/gatecomp" "--system"
    list=$(LV2_PATH=$staged/usr/local/lib/lv2 lv2ls)
    for uri in urn:gatecomp:lv2:mono urn:gatecomp:lv2:stereo; do
        echo "$list" | grep -qx "$uri" || fail "--system: lv2ls does not list $uri in usr/local/lib/lv2"
    done
    "$clap_host" "$staged/usr/local/lib/clap/gatecomp/gatecomp-mono.clap" --list > /dev/null ||
        fail "--system: usr/local/lib/clap/gatecomp/gatecomp-mono.clap does not load"
    "$vst3_loader" "$staged/usr/local/lib/vst3/gatecomp-mono.vst3" > /dev/null ||
        fail "--system: usr/local/lib/vst3/gatecomp-mono.vst3 does not load"
    "$staged/usr/local/bin/gatecomp" builds | grep -q "^deliverables in $staged/usr/local/bin/../lib/gatecomp/" ||
        fail "--system: the tool does not use usr/local/lib/gatecomp"
    # The staged tree, moved, uninstalls from where it now is.
    mv "$staged" "$work/system-moved"
    GATECOMP_INSTALL_ROOT=$work/system-moved "$top/install.sh" --system --uninstall > "$work/system-uninstall.log" 2>&1 ||
        fail "--system --uninstall failed"
    snapshot "$work/system-moved" "$work/system.after"
    same_state "$work/system.before" "$work/system.after" "--system --uninstall does not leave the root as it was"
else
    cat "$work/system.log"
    fail "install.sh --system failed"
fi

[ $failed = 0 ] || exit 1
echo "tarball test passed"
