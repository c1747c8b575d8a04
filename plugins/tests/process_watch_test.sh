#!/bin/sh
# The CLAP or VST3 plugins, mono and stereo, in our watched host: a take run
# as a live host would (blocks of varying size, parameters moved between
# blocks, presets switched, the take itself into the side-chain, which the
# moving external key control turns on and off) with every allocation, lock
# and system call
# inside process() counted; there must be none, and the output must not be
# the input passed through.
# usage: process_watch_test.sh CLAP_HOST VST3_LOADER CLAP_DIR VST3_DIR AUDIO_TOOL PROBE WORKDIR clap|vst3
set -e
clap_host=$1 vst3_loader=$2 clap_dir=$3 vst3_dir=$4 tool=$5 probe=$6 work=$7 format=$8
mkdir -p "$work"
export GATECOMP_WATCH_PROBE="$probe"
failed=0
for variant in mono stereo; do
    if [ $variant = mono ]; then channels=1; else channels=2; fi
    "$tool" make "$work/take-$format.wav" $channels float 96000
    rm -f "$work/out-$format.wav"
    if [ "$format" = clap ]; then
        "$clap_host" "$clap_dir/gatecomp-$variant.clap" --block 4096 --automate --zero-frames \
            --in "$work/take-$format.wav" --key "$work/take-$format.wav" --out "$work/out-$format.wav" ||
            { echo "FAIL: $variant $format: the watched CLAP host exited with status $?"; failed=1; }
    else
        "$vst3_loader" "$vst3_dir/gatecomp-$variant.vst3" --automate \
            --in "$work/take-$format.wav" --key "$work/take-$format.wav" --out "$work/out-$format.wav" \
            > "$work/loader.out" ||
            { echo "FAIL: $variant $format: the watched VST3 loader exited with status $?"
              grep ' calls' "$work/loader.out"; failed=1; }
    fi
    # A plugin that gave up would pass its input through and pass.
    if "$tool" same "$work/out-$format.wav" "$work/take-$format.wav" > /dev/null 2>&1; then
        echo "FAIL: $variant $format output is its input"; failed=1
    fi
done
[ $failed -eq 0 ] || exit 1
echo "no $format process() allocated, locked or entered the kernel"
