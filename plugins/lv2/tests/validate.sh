#!/bin/sh
# The bundle's Turtle files validate against the LV2 schemas Debian ships.
# usage: validate.sh BUNDLE
set -e
[ -f "$1/presets.ttl" ] || { echo "no presets.ttl in $1"; exit 1; }
out=$(lv2_validate "$1"/*.ttl 2>&1 | grep -v '^Skipping')
echo "$out"
echo "$out" | grep -q 'Found 0 errors'
! echo "$out" | grep -qi 'error:\|warning:'
