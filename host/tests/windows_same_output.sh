#!/bin/sh
# Runs a Windows program under Wine and its Linux build natively; their
# standard output (line ends aside) must be the same.
#
# usage: windows_same_output.sh WINDOWS_PROGRAM LINUX_PROGRAM
# Wine, its prefix and its settings come from the environment (GATECOMP_WINE,
# WINEPREFIX, ...).
set -eu
windows=$("$GATECOMP_WINE" "$1" | tr -d '\r')
linux=$("$2")
echo "i686-windows: $windows"
echo "x86_64-linux: $linux"
[ -n "$linux" ] && [ "$windows" = "$linux" ] || { echo "FAIL: the outputs differ" >&2; exit 1; }
