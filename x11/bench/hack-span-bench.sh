#!/usr/bin/env bash
# hack-span-bench.sh [BUILD_DIR] [SECONDS] [ROUNDS] — what --span costs in the display mode: the
# root window of two monitors of 1920 x 1080 side by side (the Xinerama stand-in on one Xvfb
# screen), with a scene of 50 balls on each monitor, a scene of 25 on each (as many balls in all as
# the span) and one world of 50 over both (--span), in turns, ROUNDS (3) times each for SECONDS
# (20). A program run by hand, not a test. For each run it prints the processor time per second
# of zephirol and of the X server (user and system time from /proc/PID/stat, from 3 s after the
# start); then the mean of each way.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-"$here/../../build/native"}" && pwd)
seconds=${2:-20}
rounds=${3:-3}
if [ -z "${ZEPHIROL_SPAN_BENCH_INSIDE:-}" ]; then
    exec env ZEPHIROL_SPAN_BENCH_INSIDE=1 "$here/../../tools/with-xvfb.sh" -screen 0 3840x1080x24 \
        -- "$0" "$build" "$seconds" "$rounds"
fi
program="$build/x11/zephirol"
standin="$build/x11/tests/xinerama-standin"
if [ ! -x "$program" ] || [ ! -e "$standin/libXinerama.so.1" ]; then
    echo "hack-span-bench: build zephirol and xinerama_standin in $build first" >&2
    exit 1
fi
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
hertz=$(getconf CLK_TCK)
server=$XVFB_PID

# One run: ARGS...; prints "PROGRAM SERVER".
measure() {
    ZEPHIROL_MONITORS=1920x1080+0+0,1920x1080+1920+0 LD_LIBRARY_PATH="$standin" \
        DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/zephirol/system_bus_socket \
        "$program" --root --speed 7 "$@" &
    local pid=$!
    sleep 3
    local p0 s0 begin p1 s1 end
    p0=$(ticks "$pid")
    s0=$(ticks "$server")
    begin=$EPOCHREALTIME
    sleep "$seconds"
    p1=$(ticks "$pid")
    s1=$(ticks "$server")
    end=$EPOCHREALTIME
    kill -TERM "$pid"
    wait "$pid" || true
    awk -v p="$((p1 - p0))" -v s="$((s1 - s0))" -v hz="$hertz" -v from="$begin" -v to="$end" \
        'BEGIN { printf "%.3f %.3f\n", p / hz / (to - from), s / hz / (to - from) }'
}

echo "== zephirol --root on two monitors of 1920 x 1080 (Xvfb), $seconds s a run"
declare -A sum_program sum_server
for way in scenes halves span; do
    sum_program[$way]=0
    sum_server[$way]=0
done
for round in $(seq "$rounds"); do
    for way in scenes halves span; do
        case "$way" in
        span) set -- --count 50 --span ;;
        halves) set -- --count 25 ;;
        *) set -- --count 50 ;;
        esac
        read -r p s < <(measure "$@")
        printf 'round %d, %-7s zephirol %s, Xvfb %s\n' "$round" "$way:" "$p" "$s"
        sum_program[$way]=$(awk -v a="${sum_program[$way]}" -v b="$p" 'BEGIN { print a + b }')
        sum_server[$way]=$(awk -v a="${sum_server[$way]}" -v b="$s" 'BEGIN { print a + b }')
    done
done
for way in scenes halves span; do
    awk -v p="${sum_program[$way]}" -v s="${sum_server[$way]}" -v n="$rounds" -v w="$way" \
        'BEGIN { printf "mean, %-7s zephirol %.3f, Xvfb %.3f\n", w ":", p / n, s / n }'
done
