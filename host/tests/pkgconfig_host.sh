#!/bin/sh
# Builds the example C host with pkg-config against the gatecomp.pc that
# PKG_CONFIG_PATH finds, checks that its platformdir holds the deliverables,
# and runs the host.
# usage: PKG_CONFIG_PATH=DIR pkgconfig_host.sh SOURCE_DIR WORK_DIR
set -eu
source=$1
work=$2
platformdir=$(pkg-config --variable=platformdir gatecomp)
[ -f "$platformdir/line3/_ZV_PENTIUM4.so" ] || { echo "pkg-config platformdir $platformdir has no deliverables" >&2; exit 1; }
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror $(pkg-config --cflags gatecomp) -DGATECOMP_PLATFORM_DIR="\"$platformdir\"" \
  "$source/host/examples/pkgconfig_host/pkgconfig_host.c" -o "$work/pkgconfig_host" $(pkg-config --libs gatecomp) -lm
"$work/pkgconfig_host"
