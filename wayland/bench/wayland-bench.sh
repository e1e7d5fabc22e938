#!/usr/bin/env bash
# wayland-bench.sh [BUILD_DIR] [SECONDS] — what zephirol-wayland costs with 50 balls on a headless
# sway (pixman) of one output at 1920 x 1080 and at 3840 x 2160 (60 Hz), beside the X11 display
# mode on Xvfb at the same sizes in the same run (x11/bench/hack_bench, which also measures
# Debian's fluidballs). A program run by hand, not a test. For each size it prints:
#   processor time per second of zephirol-wayland and of sway, measured for SECONDS (10);
#   frames per second against the output's refresh; the share of the screen changed, damaged and
#   drawn a frame; start-up to the first frame sent (median of 5, and the least and the most);
#   memory (resident and proportional set size).
# sway refuses root: run as root, it runs sway as the system user zephirol-wayland-e2e.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-"$here/../../build/native"}" && pwd)
seconds=${2:-10}
program="$build/wayland/zephirol-wayland"
for needed in "$program" "$build/x11/bench/hack_bench"; do
    if [ ! -x "$needed" ]; then
        echo "wayland-bench: $needed not found; build zephirol-wayland and hack_bench" >&2
        exit 1
    fi
done
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    user=zephirol-wayland-e2e
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home "$user"
    as_user=(runuser -u "$user" --)
fi

# User and system time of a process so far, in clock ticks.
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
hertz=$(getconf CLK_TCK)
kilobytes() { awk -v key="$2" '$1 == key { print $2 }' "/proc/$1/$3"; }

runtime=""
sway_launcher=""
stop_sway() {
    if [ -n "$sway_launcher" ]; then
        "${as_user[@]}" env XDG_RUNTIME_DIR="$runtime" \
            SWAYSOCK="$(ls "$runtime"/sway-ipc.*.sock | head -n 1)" swaymsg exit \
            >/dev/null 2>&1 || true
        wait "$sway_launcher" 2>/dev/null || true
        sway_launcher=""
    fi
    [ -z "$runtime" ] || rm -rf "$runtime"
    runtime=""
}
trap stop_sway EXIT

start_sway() { # SIZE: sets runtime, sway_launcher and sway_pid
    runtime=$(mktemp -d /tmp/zephirol-wayland-bench.XXXXXX)
    printf 'output HEADLESS-1 resolution %s\n' "$1" >"$runtime/sway.conf"
    chmod 0644 "$runtime/sway.conf"
    [ ${#as_user[@]} -eq 0 ] || chown "$user" "$runtime"
    chmod 0700 "$runtime"
    "${as_user[@]}" env XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$runtime/sway.conf" \
        >"$runtime/sway.log" 2>&1 &
    sway_launcher=$!
    for _ in $(seq 100); do
        [ -S "$runtime/wayland-1" ] && break
        sleep 0.1
    done
    sway_pid=$sway_launcher
    if [ ${#as_user[@]} -gt 0 ]; then
        sway_pid=$(pgrep -P "$sway_launcher" -x sway)
    fi
}

# Runs the program with its trace, each line stamped with the time it came.
run_traced() { # LOG ARGS...
    local log=$1
    shift
    WAYLAND_DISPLAY="$runtime/wayland-1" ZEPHIROL_WAYLAND_TRACE=1 "$program" "$@" \
        2> >(while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >"$log") &
    traced=$!
}

# Seconds from starting the program to the trace's first frame on HEADLESS-1, read from a FIFO in
# this shell as the line comes: a reader of its own or a log polled every 10 ms added tens of
# milliseconds on a busy machine, more than the start-up's own differences.
first_frame() {
    local fifo="$runtime/trace.fifo" line start first=""
    mkfifo "$fifo"
    start=$EPOCHREALTIME
    WAYLAND_DISPLAY="$runtime/wayland-1" ZEPHIROL_WAYLAND_TRACE=1 "$program" --count 50 \
        2>"$fifo" &
    local pid=$!
    exec 3<"$fifo"
    while IFS= read -r -t 10 -u 3 line; do
        if [ "$line" = "frame HEADLESS-1 1" ]; then
            first=$EPOCHREALTIME
            break
        fi
    done
    kill -TERM "$pid"
    wait "$pid" || true
    exec 3<&-
    rm -f "$fifo"
    awk -v a="${first:-0}" -v b="$start" 'BEGIN { print (a > 0 ? a - b : "nan") }'
}

for size in 1920x1080 3840x2160; do
    start_sway "$size"
    echo "== zephirol-wayland, 50 balls, headless sway (pixman) at $size, 60 Hz"
    starts=()
    for _ in 1 2 3 4 5; do
        starts+=("$(first_frame)")
    done
    printf '%s\n' "${starts[@]}" | sort -g | awk '{ s[NR] = $1 * 1000 } END {
        printf "start-up to the first frame: %.0f ms (median of 5; %.0f to %.0f)\n", s[3], s[1], s[5]
    }'

    run_traced "$runtime/run.log" --count 50
    sleep 3 # past the start and the first frames
    program_before=$(ticks "$traced")
    sway_before=$(ticks "$sway_pid")
    begin=$EPOCHREALTIME
    sleep "$seconds"
    program_after=$(ticks "$traced")
    sway_after=$(ticks "$sway_pid")
    end=$EPOCHREALTIME
    rss=$(kilobytes "$traced" VmRSS: status)
    pss=$(kilobytes "$traced" Pss: smaps_rollup)
    kill -TERM "$traced"
    wait "$traced" || true
    awk -v p="$((program_after - program_before))" -v s="$((sway_after - sway_before))" \
        -v hz="$hertz" -v from="$begin" -v to="$end" 'BEGIN {
            printf "processor time per second: zephirol-wayland %.3f, sway %.3f\n",
                p / hz / (to - from), s / hz / (to - from)
        }'
    awk -v from="$begin" -v to="$end" '
        $2 == "frame" && $1 >= from && $1 <= to {
            if (n == 0) { firstT = $1; firstN = $4 }
            lastT = $1; lastN = $4; ++n
        }
        END {
            if (n > 1) printf "frames per second: %.1f (refresh 60)\n", (lastN - firstN) / (lastT - firstT)
            else print "frames per second: too few frames traced"
        }' "$runtime/run.log"
    awk -v from="$begin" -v to="$end" '
        $2 == "areas" && $1 >= from && $1 <= to { c += $4; d += $5; w += $6; ++n }
        END {
            if (n > 0) printf "share of the screen a frame: changed %.1f %%, damaged (sway copies it) %.1f %%, drawn %.1f %%\n", 100 * c / n, 100 * d / n, 100 * w / n
        }' "$runtime/run.log"
    echo "memory: resident ${rss} kB, proportional ${pss} kB"
    stop_sway
    echo
    echo "== the X11 display mode on Xvfb at $size"
    "$here/../../tools/with-xvfb.sh" -screen 0 "${size}x24" -- "$build/x11/bench/hack_bench" \
        "$seconds"
    echo
done
