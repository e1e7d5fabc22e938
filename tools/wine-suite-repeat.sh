#!/usr/bin/env bash
# Runs the Wine test suite N times, each time on fresh Wine prefixes (as a fresh machine has them),
# and prints how many runs passed. The logs of failed runs stay in build/win64/repeat-logs/.
#   tools/wine-suite-repeat.sh [N] [extra ctest arguments, e.g. -R monitors]
# Needs a built win64 tree (make build).
set -u
cd "$(dirname "$0")/.."
runs=${1:-10}
shift || true
build=build/win64
logs=$build/repeat-logs
mkdir -p "$logs"
passed=0
for run in $(seq 1 "$runs"); do
    # The prefixes are what a fresh machine lacks; the stand-in library is rebuilt too.
    rm -rf "$build"/wineprefix* build/wineprefix-template* "$build"/xinerama-standin
    log=$logs/run-$run.log
    start=$(date +%s)
    if tools/with-xvfb.sh -screen 0 1920x1080x24 -- ctest --preset win64 -j "${JOBS:-$(nproc)}" \
        "$@" >"$log" 2>&1; then
        passed=$((passed + 1))
        echo "run $run of $runs: passed ($(($(date +%s) - start)) s)"
        rm -f "$log"
    else
        echo "run $run of $runs: FAILED ($(($(date +%s) - start)) s), log in $log:"
        grep -E '\*\*\*(Failed|Timeout)|Failed +[0-9]' "$log" | sed 's/^/    /'
    fi
done
echo "$passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
