#!/usr/bin/env bash
# Starts the built Wayland front end.
#   tools/run-wayland.sh BUILD_DIR [OPTIONS...]     (BUILD_DIR: the native preset's, build/native)
# On a Wayland desktop (WAYLAND_DISPLAY set and reachable) it runs there in a window until q, Esc
# or closing it. Without one it runs the saver for a few seconds on a headless sway with two
# outputs of different sizes, saves screenshots of each output and ends. sway refuses root: run as
# root, this starts it as the system user zephirol-wayland-e2e (made when missing, as the tests
# do) with a runtime folder of its own.
# Environment: RUN_SECONDS (default 4) and SHOTS_DIR (default next to BUILD_DIR,
# screenshots-wayland/) for the headless run.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [OPTIONS...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
program="$build/wayland/zephirol-wayland"
if [ ! -x "$program" ]; then
    echo "run-wayland: $program not found; build the target zephirol-wayland first" >&2
    exit 1
fi
socket=${WAYLAND_DISPLAY:-}
if [ -n "$socket" ] && [ "${socket#/}" = "$socket" ]; then
    socket="${XDG_RUNTIME_DIR:-/nonexistent}/$socket"
fi
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -S "$socket" ]; then
    echo "run-wayland: starting zephirol-wayland on $WAYLAND_DISPLAY; q, Esc or closing the" \
         "window ends it"
    exec "$program" --window "$@"
fi

shots=${SHOTS_DIR:-"$(dirname "$build")/screenshots-wayland"}
seconds=${RUN_SECONDS:-4}
mkdir -p "$shots"
rm -f "$shots"/*.png

# As whom sway runs, and how.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    user=zephirol-wayland-e2e
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home "$user"
    as_user=(runuser -u "$user" --)
fi
runtime=$(mktemp -d /tmp/zephirol-wayland-run.XXXXXX)
config="$runtime/sway.conf"
printf 'output HEADLESS-1 resolution 1920x1080\n' >"$config"
chmod 0644 "$config"
if [ ${#as_user[@]} -gt 0 ]; then
    chown "$user" "$runtime"
fi
chmod 0700 "$runtime"
sway_env=(env XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1
          WLR_RENDERER=pixman)
"${as_user[@]}" "${sway_env[@]}" sway -c "$config" >"$runtime/sway.log" 2>&1 &
sway_pid=$!
swaymsg() {
    "${as_user[@]}" env XDG_RUNTIME_DIR="$runtime" \
        SWAYSOCK="$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1)" swaymsg "$@" >/dev/null
}
finish() {
    swaymsg exit 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
    rm -rf "$runtime"
}
trap finish EXIT
for _ in $(seq 100); do
    [ -S "$runtime/wayland-1" ] && ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1 && break
    sleep 0.1
done
if [ ! -S "$runtime/wayland-1" ]; then
    echo "run-wayland: sway did not start; its log:" >&2
    cat "$runtime/sway.log" >&2
    exit 1
fi
swaymsg create_output
swaymsg output HEADLESS-2 resolution 1280x1024
echo "run-wayland: no Wayland desktop; running zephirol-wayland for ${seconds}s on a headless" \
     "sway with two outputs"
WAYLAND_DISPLAY="$runtime/wayland-1" "$program" "$@" &
program_pid=$!
sleep "$seconds"
for n in 1 2 3; do
    for output in HEADLESS-1 HEADLESS-2; do
        WAYLAND_DISPLAY="$runtime/wayland-1" grim -o "$output" "$shots/$output-$n.png"
    done
    sleep 0.5
done
kill -TERM "$program_pid"
wait "$program_pid"
echo "run-wayland: screenshots in $shots:"
ls -1 "$shots"/*.png
