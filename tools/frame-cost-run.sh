#!/usr/bin/env bash
# What a full-screen run costs the machine: processor time per second of wall time of the saver,
# the Wine server and the X server together (Wine hands every pixel the saver draws to the X
# server, so its share is the saver's cost too). Runs on the current virtual screen (DISPLAY and
# XVFB_PID from tools/with-xvfb.sh or tools/monitors-run.sh) in the prefix ZEPHIROL_WINEPREFIX:
#   frame-cost-run.sh SECONDS SAVER.scr [SAVER.scr...]
# Each saver runs full screen (/s) with 50 balls; after a warm-up of WARMUP seconds (3) its use is
# measured over SECONDS, then it is ended. With FLUIDBALLS=1, Debian's fluidballs (an xscreensaver
# hack of bouncing balls, a peer; package xscreensaver-data-extra) is measured the same way on
# the same screen. tools/frame-cost-bench.sh runs it on the usual screens.
set -eu
seconds=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
warmup=${WARMUP:-3}
hz=$(getconf CLK_TCK)
: "${XVFB_PID:?run on a screen of tools/with-xvfb.sh}" "${ZEPHIROL_WINEPREFIX:?}"
export WINEPREFIX=$ZEPHIROL_WINEPREFIX
export WINEDEBUG=-all

ticks() { # utime + stime of the processes, in clock ticks
    local p total=0
    for p in "$@"; do
        total=$((total + $(awk '{ print $14 + $15 }' "/proc/$p/stat" 2>/dev/null || echo 0)))
    done
    echo "$total"
}
server_of_prefix() { # the Wine server that works in the folder named after the prefix
    local dir p
    dir=server-$(stat -c '%d' "$WINEPREFIX" | xargs printf '%x')-$(stat -c '%i' "$WINEPREFIX" | xargs printf '%x')
    for p in $(pgrep wineserver); do
        case "$(readlink "/proc/$p/cwd")" in */"$dir") echo "$p"; return 0 ;; esac
    done
}
# Measures the processes (pids) over SECONDS and prints one line for NAME.
measure() {
    local name=$1 program=$2 server=$3 x=$4
    local p0 s0 x0 t0 p1 s1 x1 t1
    p0=$(ticks "$program"); s0=$(ticks $server); x0=$(ticks "$x"); t0=$(date +%s.%N)
    sleep "$seconds"
    p1=$(ticks "$program"); s1=$(ticks $server); x1=$(ticks "$x"); t1=$(date +%s.%N)
    awk -v n="$name" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v hz="$hz" \
        -v t0="$t0" -v t1="$t1" 'BEGIN {
        w = t1 - t0
        printf "%-34s %5.3f  (program %.3f, wine server %.3f, X server %.3f) s/s over %.1f s\n",
            n, (p + s + x) / hz / w, p / hz / w, s / hz / w, x / hz / w, w
    }'
}

"$here/wine-run.sh" --init "$here/wine-run.sh" # the prefix, when it is new
# Every Wine program through wine-run.sh, so that the prefix keeps to the fonts of the other runs.
"$here/wine-run.sh" reg add 'HKCU\Software\Q&X\Screensavers\Balls' /v Number /t REG_DWORD \
    /d 50 /f >/dev/null 2>&1
for saver in "$@"; do
    # Wine's loader becomes the Windows program (wine-run.sh ends in exec): the process started
    # here is the saver.
    "$here/wine-run.sh" "$saver" /s &
    pid=$!
    sleep "$warmup"
    kill -0 "$pid" 2>/dev/null || { echo "frame-cost: $saver is not running" >&2; exit 1; }
    measure "$saver" "$pid" "$(server_of_prefix)" "$XVFB_PID"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
"$here/wine-run.sh" reg delete 'HKCU\Software\Q&X\Screensavers' /f >/dev/null 2>&1 || true
fluidballs=/usr/libexec/xscreensaver/fluidballs
if [ "${FLUIDBALLS:-0}" = 1 ] && [ -x "$fluidballs" ]; then
    "$fluidballs" -root -count 50 -size 100 &
    pid=$!
    sleep "$warmup"
    measure "fluidballs -count 50 -size 100" "$pid" "" "$XVFB_PID"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
fi
