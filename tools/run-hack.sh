#!/usr/bin/env bash
# Starts the built Linux display mode in a window of its own.
#   tools/run-hack.sh BUILD_DIR [OPTIONS...]     (BUILD_DIR: the native preset's, build/native)
# With a display ($DISPLAY set and reachable) it runs there until q, Esc or closing the window.
# Without one it runs on a virtual screen for a few seconds, saves screenshots and ends.
# Environment: RUN_SECONDS (default 6), SHOTS_DIR (default next to BUILD_DIR,
# screenshots-linux/) and SCREEN (default 1920x1080x24) for the virtual-screen run.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [OPTIONS...]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
hack="$build/x11/zephirol"
if [ ! -x "$hack" ]; then
    echo "run-hack: $hack not found; build the target zephirol first" >&2
    exit 1
fi
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "run-hack: starting zephirol on $DISPLAY; q, Esc or closing the window ends it"
    exec "$hack" --window "$@"
fi

shots=${SHOTS_DIR:-"$(dirname "$build")/screenshots-linux"}
seconds=${RUN_SECONDS:-6}
mkdir -p "$shots"
echo "run-hack: no display; running zephirol for ${seconds}s on a virtual screen"
# Screenshots of its window, found by its title.
"$here/with-xvfb.sh" -screen 0 "${SCREEN:-1920x1080x24}" -- bash -c '
    set -u
    "$0" --window "${@:3}" &
    hack=$!
    sleep "$1"
    window=$(xdotool search --name "^Zephirol$" | head -n 1)
    for n in 1 2 3; do
        import -window "${window:-root}" "$2/zephirol-$n.png"
        sleep 0.5
    done
    kill "$hack"
    wait "$hack"
' "$hack" "$seconds" "$shots" "$@"
echo "run-hack: screenshots in $shots:"
ls -1 "$shots"/zephirol-*.png
