#!/usr/bin/env bash
# hack-bench.sh [BUILD_DIR] [SECONDS] — the display mode's benchmark (HackBench_x11.cpp) on
# virtual screens of 1920 x 1080 and 3840 x 2160, each program measured for SECONDS (10).
# zephirol is measured on mains, on battery and at rest, with the power services as mocks.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../../build/native"}
seconds=${2:-10}
for size in 1920x1080 3840x2160; do
    "$here/../../tools/with-xvfb.sh" -screen 0 "${size}x24" -- "$build/x11/bench/hack_bench" "$seconds"
    echo
done
