#!/bin/sh
# Installs a build into a scratch prefix with `cmake --install`, checks the
# layout, builds the two example hosts against the installed files (one
# through the CMake package, one through pkg-config) and runs them, and runs
# the installed gatecomp tool, which must find the installed deliverables.
#
# usage: install_test.sh BUILD_DIR SOURCE_DIR WORK_DIR BUILD_COUNT
#   BUILD_COUNT: the number of builds in the build matrix
set -eu
build=$1
source=$2
work=$3
builds=$4
prefix=$work/prefix

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

fail() { echo "install test: $*" >&2; exit 1; }
for header in gatecomp.h fixed_string.h host_kit.h; do
  [ -f "$prefix/include/gatecomp/$header" ] || fail "missing include/gatecomp/$header"
done
pc=$(find "$prefix" -name gatecomp.pc)
[ -n "$pc" ] || fail "no gatecomp.pc"
config=$(find "$prefix" -name gatecompConfig.cmake)
[ -n "$config" ] || fail "no gatecompConfig.cmake"
[ -x "$prefix/bin/gatecomp" ] || fail "no bin/gatecomp"
count=$(find "$prefix" -path '*/gatecomp/x86_64-linux/line*/_ZV_*.so' | wc -l)
[ "$count" -eq "$builds" ] || fail "$count x86_64 deliverables installed, not $builds"

echo "== CMake package"
cmake -S "$source/host/examples/cmake_host" -B "$work/cmake_host" -DCMAKE_PREFIX_PATH="$prefix" \
  > "$work/cmake_host.log" 2>&1 || { cat "$work/cmake_host.log"; fail "configuring the CMake host"; }
cmake --build "$work/cmake_host" >> "$work/cmake_host.log" 2>&1 || { cat "$work/cmake_host.log"; fail "building the CMake host"; }
"$work/cmake_host/cmake_host"

echo "== pkg-config"
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
"$source/host/tests/pkgconfig_host.sh" "$source" "$work" || fail "the pkg-config host"

echo "== installed tool"
cd "$work"
"$prefix/bin/gatecomp" builds > builds.txt
grep -q "deliverables in $prefix/" builds.txt || { cat builds.txt; fail "the installed tool used other deliverables"; }
"$prefix/bin/gatecomp" selftest > selftest.txt || { cat selftest.txt; fail "the installed selftest failed"; }
grep -q "reference digests $prefix/.*share/gatecomp/digests.txt" selftest.txt || { cat selftest.txt; fail "the installed selftest used other digests"; }
"$prefix/bin/gatecomp" demo --quiet
[ -f gatecomp-demo.wav ] && [ -f gatecomp-demo.png ] || fail "the installed demo wrote no files"
echo "install test passed"
