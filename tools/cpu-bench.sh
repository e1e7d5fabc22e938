#!/usr/bin/env bash
# Processor time of a Windows program under Wine, per second of its run: the program's own process
# and the Wine server's share, read from /proc outside Wine, and the X server's on a screen of
# tools/with-xvfb.sh (which names it in XVFB_PID). A benchmark, run by hand:
#   tools/with-xvfb.sh -screen 0 1920x1080x24 -- tools/cpu-bench.sh SECONDS PROGRAM [ARGS...]
# The program runs in the Wine prefix that tools/wine-run.sh gives it; after a warm-up of
# WARMUP seconds (default 3) the use is measured over SECONDS, then the program is ended.
set -eu
seconds=$1
shift
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
warmup=${WARMUP:-3}
hz=$(getconf CLK_TCK)

ticks() { # utime + stime of a process, in clock ticks
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0
}
pid_of() { # the Linux process running the Windows program $1 (Wine names it after the file)
    local name
    name=$(basename "$1")
    pgrep -n -x "${name:0:15}"
}
server_of() { # the Wine server of the prefix in $WINEPREFIX: it works in a folder named after it
    local dir p
    dir=server-$(stat -c '%d' "$WINEPREFIX" | xargs printf '%x')-$(stat -c '%i' "$WINEPREFIX" | xargs printf '%x')
    for p in $(pgrep wineserver); do
        case "$(readlink "/proc/$p/cwd")" in */"$dir") echo "$p"; return 0 ;; esac
    done
    return 0
}
prefix_of() { # the prefix tools/wine-run.sh gives the program
    local dir
    dir=$(cd "$(dirname "$1")" && pwd)
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    echo "$dir/wineprefix"
}

export ZEPHIROL_WINEPREFIX=${ZEPHIROL_WINEPREFIX:-$(prefix_of "$exe")}
export WINEPREFIX=$ZEPHIROL_WINEPREFIX
"$here/wine-run.sh" --init "$exe"
"$here/wine-run.sh" "$@" &
runner=$!
sleep "$warmup"
pid=$(pid_of "$exe")
server=$(server_of)
[ -n "$pid" ] || { echo "cpu-bench: $(basename "$exe") is not running" >&2; exit 1; }
x=${XVFB_PID:-}
p0=$(ticks "$pid"); s0=$(ticks "$server"); x0=$(ticks "$x"); t0=$(date +%s.%N)
sleep "$seconds"
p1=$(ticks "$pid"); s1=$(ticks "$server"); x1=$(ticks "$x"); t1=$(date +%s.%N)
kill "$pid" 2>/dev/null || true
wait "$runner" 2>/dev/null || true
awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v xs="$x" -v hz="$hz" -v t0="$t0" \
    -v t1="$t1" -v n="$(basename "$exe") ${*:2}" 'BEGIN {
    wall = t1 - t0
    printf "%s: %.1f s measured; program %.2f s CPU (%.2f %% of a core), wine server %.2f s (%.2f %%)",
        n, wall, p / hz, 100 * p / hz / wall, s / hz, 100 * s / hz / wall
    if (xs != "")
        printf ", X server %.2f s (%.2f %%); together %.3f s/s", x / hz, 100 * x / hz / wall,
            (p + s + x) / hz / wall
    printf "\n"
}'
