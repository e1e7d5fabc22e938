#!/usr/bin/env bash
# wayland-span-bench.sh [BUILD_DIR] [SECONDS] [ROUNDS] — what --span costs: zephirol-wayland on a
# headless sway (pixman) of two outputs of 1920 x 1080 side by side (60 Hz), with a scene of 50
# balls on each output, a scene of 25 on each (as many balls in all as the span), and one world of
# 50 over both (--span), in turns, ROUNDS (3) times each for
# SECONDS (20). A program run by hand, not a test. For each run it prints the processor time per
# second of zephirol-wayland and of sway (user and system time from /proc/PID/stat, from 3 s after
# the start, past the first frames) and the frames a second each output drew; then the mean of
# each way.
# sway refuses root: run as root, it runs sway as the system user zephirol-wayland-e2e.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-"$here/../../build/native"}" && pwd)
seconds=${2:-20}
rounds=${3:-3}
program="$build/wayland/zephirol-wayland"
if [ ! -x "$program" ]; then
    echo "wayland-span-bench: $program not found; build zephirol-wayland" >&2
    exit 1
fi
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    user=zephirol-wayland-e2e
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home "$user"
    as_user=(runuser -u "$user" --)
fi

# User and system time of a process so far, in clock ticks.
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
hertz=$(getconf CLK_TCK)

runtime=$(mktemp -d /tmp/zephirol-wayland-span-bench.XXXXXX)
sway_launcher=""
swaymsg_() {
    "${as_user[@]}" env XDG_RUNTIME_DIR="$runtime" \
        SWAYSOCK="$(ls "$runtime"/sway-ipc.*.sock | head -n 1)" swaymsg "$@" >/dev/null
}
stop_sway() {
    if [ -n "$sway_launcher" ]; then
        swaymsg_ exit 2>/dev/null || true
        wait "$sway_launcher" 2>/dev/null || true
        sway_launcher=""
    fi
    rm -rf "$runtime"
}
trap stop_sway EXIT

printf 'output HEADLESS-1 resolution 1920x1080 position 0 0\n' >"$runtime/sway.conf"
chmod 0644 "$runtime/sway.conf"
[ ${#as_user[@]} -eq 0 ] || chown "$user" "$runtime"
chmod 0700 "$runtime"
"${as_user[@]}" env XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$runtime/sway.conf" >"$runtime/sway.log" 2>&1 &
sway_launcher=$!
for _ in $(seq 100); do
    [ -S "$runtime/wayland-1" ] && ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1 && break
    sleep 0.1
done
sway_pid=$sway_launcher
if [ ${#as_user[@]} -gt 0 ]; then
    sway_pid=$(pgrep -P "$sway_launcher" -x sway)
fi
swaymsg_ create_output
sleep 1
swaymsg_ output HEADLESS-2 resolution 1920x1080 position 1920 0
sleep 1

# One run: ARGS...; prints "PROGRAM SWAY FPS1 FPS2".
measure() {
    local log="$runtime/run.log"
    WAYLAND_DISPLAY="$runtime/wayland-1" ZEPHIROL_WAYLAND_TRACE=1 "$program" --count 50 "$@" \
        2> >(while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >"$log") &
    local pid=$!
    sleep 3 # past the start and the first frames
    local program_before sway_before begin program_after sway_after end
    program_before=$(ticks "$pid")
    sway_before=$(ticks "$sway_pid")
    begin=$EPOCHREALTIME
    sleep "$seconds"
    program_after=$(ticks "$pid")
    sway_after=$(ticks "$sway_pid")
    end=$EPOCHREALTIME
    kill -TERM "$pid"
    wait "$pid" || true
    sleep 0.2 # the trace's last lines
    local rates
    rates=$(for output in HEADLESS-1 HEADLESS-2; do
        awk -v from="$begin" -v to="$end" -v o="$output" '
            $2 == "frame" && $3 == o && $1 >= from && $1 <= to {
                if (n == 0) { firstT = $1; firstN = $4 }
                lastT = $1; lastN = $4; ++n
            }
            END { printf "%.1f ", (n > 1 ? (lastN - firstN) / (lastT - firstT) : 0) }' "$log"
    done)
    awk -v p="$((program_after - program_before))" -v s="$((sway_after - sway_before))" \
        -v hz="$hertz" -v from="$begin" -v to="$end" -v r="$rates" \
        'BEGIN { printf "%.3f %.3f %s\n", p / hz / (to - from), s / hz / (to - from), r }'
}

echo "== zephirol-wayland, headless sway (pixman), two outputs of 1920 x 1080 at 60 Hz"
echo "   processor time per second of zephirol-wayland and of sway, $seconds s a run"
declare -A sum_program sum_sway
for way in scenes halves span; do
    sum_program[$way]=0
    sum_sway[$way]=0
done
for round in $(seq "$rounds"); do
    for way in scenes halves span; do
        case "$way" in
        span) set -- --span ;;
        halves) set -- --count 25 ;; # the last --count counts
        *) set -- ;;
        esac
        read -r p s f1 f2 < <(measure "$@")
        printf 'round %d, %-7s zephirol-wayland %s, sway %s; frames a second %s and %s\n' \
            "$round" "$way:" "$p" "$s" "$f1" "$f2"
        sum_program[$way]=$(awk -v a="${sum_program[$way]}" -v b="$p" 'BEGIN { print a + b }')
        sum_sway[$way]=$(awk -v a="${sum_sway[$way]}" -v b="$s" 'BEGIN { print a + b }')
    done
done
for way in scenes halves span; do
    awk -v p="${sum_program[$way]}" -v s="${sum_sway[$way]}" -v n="$rounds" -v w="$way" \
        'BEGIN { printf "mean, %-7s zephirol-wayland %.3f, sway %.3f\n", w ":", p / n, s / n }'
done
