#!/bin/sh
# Runs a test script with 64-bit Wine in the Wine prefix PREFIX (made by the
# test plugins.x86_64-windows.wineprefix, "wine64.sh PREFIX wine wineboot
# --init", before the others), then waits for that prefix's wineserver to end.
# usage: wine64.sh PREFIX SCRIPT ARGS...
set -e
command -v wine > /dev/null || { echo "FAIL: no wine"; exit 1; }
export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
shift
status=0
"$@" || status=$?
wineserver -w || true
exit $status
