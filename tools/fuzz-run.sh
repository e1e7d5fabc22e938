#!/usr/bin/env bash
# fuzz-run.sh PROGRAM SEEDS WORK — one libFuzzer target over its seed corpus SEEDS, then fuzzing
# for ZEPHIROL_FUZZ_SECONDS more seconds (5 unless set). The inputs it finds go to WORK/corpus and
# are run again next time; the seeds in the repository are only read. A crash, a leak, a
# sanitizer's report or an input slower than 20 s leaves the input in WORK/ (crash-..., leak-...,
# timeout-...) and fails; copy it into the seeds once the fault is mended.
set -eu
[ $# -eq 3 ] || { echo "usage: $0 PROGRAM SEEDS WORK" >&2; exit 2; }
program=$1
seeds=$2
work=$3
seconds=${ZEPHIROL_FUZZ_SECONDS:-5}
mkdir -p "$work/corpus"
exec "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "$seeds"
