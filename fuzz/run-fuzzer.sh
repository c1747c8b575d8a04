#!/bin/sh
# Runs one libFuzzer fuzz target for a bounded time, starting from the seed
# corpus. Inputs it finds go to WORK_DIR/corpus, never into the seeds; a
# crash, sanitizer report or broken promise fails the run and leaves the
# input in WORK_DIR/artifacts (replay it with the fuzzer or with the replay
# program of the default build).
# usage: run-fuzzer.sh FUZZER SEED_DIR WORK_DIR SECONDS [libFuzzer options...]
set -e
fuzzer=$1
seeds=$2
work=$3
seconds=$4
shift 4
mkdir -p "$work/corpus" "$work/artifacts"
exec "$fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds"
