#!/bin/sh
# A JACK host loads each preset of the bundle by its URI: jalv, on a private
# JACK server with the dummy driver (no sound card needed), must show the
# preset's values on the plugin's controls.
# usage: jalv_presets.sh BUNDLE WORKDIR
set -eu
bundle=$(realpath "$1")
work=$2
mkdir -p "$work"
LV2_PATH=$(dirname "$bundle")
# A server of our own, and no client may start one behind our back.
JACK_DEFAULT_SERVER=gatecomp-test-$$
JACK_NO_START_SERVER=1
export LV2_PATH JACK_DEFAULT_SERVER JACK_NO_START_SERVER
. "$(dirname "$0")/preset_values.sh"

jackd --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
trap 'kill "$jackd_pid" 2>/dev/null || true; wait "$jackd_pid" 2>/dev/null || true' EXIT

# jalv loads the presets, applies one from its audio thread, and is asked for
# the controls a few times; the last listing counts.
jalv_controls() {  # plugin-uri preset-uri
    { printf 'presets\npreset %s\n' "$2"; for _ in 1 2 3; do sleep 0.3; printf 'controls\n'; done; } |
        timeout 30 jalv "$1" 2>&1 | tr -d '>' | sed -n 's/^ *\([a-z_]*\) = \([-0-9.]*\)$/\1 \2/p' > "$work/controls.txt"
    tail -n "$(preset_values "$bundle/presets.ttl" "$2" | wc -l)" "$work/controls.txt"
}

# The server is up once a client can connect (jalv may crash when it cannot
# connect; the loop then tries again). Every jalv has a time limit, so that a
# client that waits on the server ends as a failure, not a hang.
ready=0
for _ in $(seq 50); do
    timeout 10 jalv urn:gatecomp:lv2:mono < /dev/null > "$work/probe.txt" 2>&1 || true
    if grep -q '^JACK Name:' "$work/probe.txt"; then ready=1; break; fi
    kill -0 "$jackd_pid" 2>/dev/null || { cat "$work/jackd.log"; echo "FAIL: jackd exited"; exit 1; }
    sleep 0.2
done
[ $ready -eq 1 ] || { cat "$work/jackd.log"; echo "FAIL: no JACK server"; exit 1; }

failed=0
for plugin in mono stereo; do
    uri=urn:gatecomp:lv2:$plugin
    for preset in $(preset_names "$bundle/presets.ttl" "$uri"); do
        preset_uri=$uri:preset:$preset
        preset_values "$bundle/presets.ttl" "$preset_uri" | sort > "$work/expected.txt"
        jalv_controls "$uri" "$preset_uri" | sort > "$work/shown.txt"
        if join "$work/expected.txt" "$work/shown.txt" | awk 'NF != 3 || $2 - $3 > 1e-4 || $3 - $2 > 1e-4 { bad = 1 }
                END { exit bad || NR == 0 }' && [ "$(wc -l < "$work/expected.txt")" -eq "$(wc -l < "$work/shown.txt")" ]; then
            echo "$preset_uri: jalv shows the preset's values"
        else
            echo "FAIL $preset_uri: preset file says"
            cat "$work/expected.txt"
            echo "jalv shows"
            cat "$work/shown.txt"
            failed=1
        fi
    done
done
exit $failed
