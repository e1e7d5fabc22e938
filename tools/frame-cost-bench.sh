#!/usr/bin/env bash
# The cost of a full-screen run with 50 balls on the usual screens: 1920 x 1080, 3840 x 2160 and
# two monitors side by side, each saver measured in turn and fluidballs after them on the same
# screen (tools/frame-cost-run.sh). A benchmark, run by hand:
#   tools/frame-cost-bench.sh [SECONDS] [SAVER.scr...]   (default: 20 s, the build's saver)
# Give an older saver as well to measure before and after back to back.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-20}
shift || true
savers=("$@")
[ ${#savers[@]} -gt 0 ] || savers=("$here/../build/win64/host/Zephirol.scr")
for i in "${!savers[@]}"; do
    savers[i]=$(cd "$(dirname "${savers[i]}")" && pwd)/$(basename "${savers[i]}")
done
export ZEPHIROL_WINEPREFIX=${ZEPHIROL_WINEPREFIX:-$here/../build/win64/wineprefix-bench}
export WINEPREFIX=$ZEPHIROL_WINEPREFIX
for size in 1920x1080 3840x2160; do
    echo "== $size"
    FLUIDBALLS=1 "$here/with-xvfb.sh" -screen 0 "${size}x24" -- \
        "$here/frame-cost-run.sh" "$seconds" "${savers[@]}"
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    /usr/lib/wine/wineserver -w 2>/dev/null || true
done
echo "== two monitors, 1920x1080 and 1280x1024 side by side"
FLUIDBALLS=1 ZEPHIROL_WINEPREFIX=$ZEPHIROL_WINEPREFIX-monitors "$here/monitors-run.sh" \
    1920x1080+0+0,1280x1024+1920+0 "$here/frame-cost-run.sh" "$seconds" "${savers[@]}"
