#!/usr/bin/env bash
# Starts the built saver under Wine, in a Wine prefix of the project's own (never ~/.wine).
#   tools/run-saver.sh BUILD_DIR [SWITCH]       SWITCH defaults to /t (the test window)
# With a display ($DISPLAY set and reachable) the saver runs there until its window is closed.
# Without one it runs on a virtual screen for a few seconds, saves screenshots and ends.
# Environment: RUN_SECONDS (default 6) and SHOTS_DIR (default next to BUILD_DIR, screenshots/)
# for the virtual-screen run; SCREEN (default 1920x1080x24) for the virtual screen's size.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [SWITCH]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
switch=${2:-/t}
scr="$build/host/Zephirol.scr"
if [ ! -f "$scr" ]; then
    echo "run-saver: $scr not found; build the target Zephirol first" >&2
    exit 1
fi
export ZEPHIROL_WINEPREFIX=${ZEPHIROL_WINEPREFIX:-"$(dirname "$build")/run-prefix"}
export WINEPREFIX=$ZEPHIROL_WINEPREFIX
shots=${SHOTS_DIR:-"$(dirname "$build")/screenshots"}
seconds=${RUN_SECONDS:-6}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "run-saver: starting $switch on $DISPLAY (prefix $WINEPREFIX); close the window to end"
    exec "$here/wine-run.sh" "$scr" "$switch"
fi

mkdir -p "$shots"
# A new prefix takes a while to set up; do that before the clock starts.
"$here/wine-run.sh" --init "$scr"
echo "run-saver: no display; running $switch for ${seconds}s on a virtual screen"
# The saver runs in the background of a shell inside xvfb-run; screenshots are taken of the
# whole virtual screen, then only this prefix's Wine processes are ended.
xvfb-run -a -s "-screen 0 ${SCREEN:-1920x1080x24}" bash -c '
    set -u
    "$0" "$1" "$2" &
    saver=$!
    sleep "$3"
    for n in 1 2 3; do
        import -window root "$4/saver-$n.png"
        sleep 0.5
    done
    kill "$saver" 2>/dev/null
    /usr/lib/wine/wineserver -k 2>/dev/null
    wait "$saver" 2>/dev/null
    exit 0
' "$here/wine-run.sh" "$scr" "$switch" "$seconds" "$shots"
echo "run-saver: screenshots in $shots:"
ls -1 "$shots"/saver-*.png
