#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine on several monitors, on a virtual X screen of its own.
#   tools/monitors-run.sh LAYOUT PROGRAM [ARGS...]
# PROGRAM is a Windows program, or a script (*.sh) that starts Windows programs itself.
# Example: tools/monitors-run.sh 1920x1080+0+0,1280x1024+1920+0 build/win64/foo.exe
#
# How it works: Wine's X11 driver takes its monitors from Xinerama when the prefix sets
# HKCU\Software\Wine\X11 Driver\UseXRandR to "N". A stand-in libXinerama.so.1
# (tools/monitors/XineramaStandIn.c, built here with the host's C compiler) reports the heads of
# LAYOUT, which it reads from ZEPHIROL_MONITORS, and is found first through LD_LIBRARY_PATH.
# The program runs on an Xvfb screen exactly as large as the layout.
#
# LAYOUT: heads in X coordinates, comma-separated, each WIDTHxHEIGHT+X+Y.
#   - The FIRST head is the primary monitor (Wine takes Xinerama's head 0 as the primary).
#   - Windows coordinates = X coordinates minus the primary head's X origin, so the primary's
#     top-left corner is (0,0) and heads left of or above it get negative coordinates.
#   - The heads' bounding box must start at X (0,0): Wine puts the top-left corner of the
#     virtual screen at the X root's origin, and only then do the heads' pixels land on them.
#   - Monitors are listed by EnumDisplayMonitors in LAYOUT's order. Heads with exactly the same
#     rectangle are mirrored: Wine lists one monitor for them.
#   Examples (Windows rectangles as left,top-right,bottom; P marks the primary):
#     1920x1080+0+0,1280x1024+1920+0        P 0,0-1920,1080; 1920,0-3200,1024
#     1920x1080+1280+768,1280x1024+0+768,1024x768+1280+0
#                                           P 0,0-1920,1080; -1280,0-0,1024; 0,-768-1024,0
# Display modes: under Xinerama the primary lists one mode, its own size; secondaries none.
#
# The Wine prefix is the build folder's wineprefix-monitors (the project's scripts and the ctest
# entries choose another through ZEPHIROL_WINEPREFIX), never the one of the single-monitor tests
# nor a WINEPREFIX of the caller's. A Wine server serves one X display, so runs that share a
# prefix take turns (a lock beside the prefix), and each run ends the prefix's Wine server before
# its Xvfb goes away. The exit status is the program's.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
wine_dir=/usr/lib/wine

if [ "${1:-}" = --on-display ]; then
    # Second stage: on the layout's virtual screen, holding the prefix's lock.
    shift
    layout=$1 standin_dir=$2 exe=$3
    shift 3
    source=$here/monitors/XineramaStandIn.c
    standin=$standin_dir/libXinerama.so.1
    if [ ! -f "$standin" ] || [ "$source" -nt "$standin" ]; then
        mkdir -p "$standin_dir"
        # Runs on other layouts may build it at the same time: each into a file of its own.
        ${CC:-cc} -std=c99 -O2 -Wall -Wextra -shared -fPIC -Wl,-soname,libXinerama.so.1 \
            -o "$standin.$$" "$source"
        mv "$standin.$$" "$standin"
    fi
    # A new prefix is a copy of the clone's template for several monitors: the single-monitor
    # template (tools/wine-run.sh) with Xinerama's monitors chosen, made once.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        monitors_template=$here/../build/wineprefix-template-monitors
        (
            flock 9
            if [ ! -f "$monitors_template/system.reg" ]; then
                ZEPHIROL_WINEPREFIX=$monitors_template "$here/wine-run.sh" --init "$exe"
                ZEPHIROL_WINEPREFIX=$monitors_template "$here/wine-run.sh" reg add \
                    'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1
                WINEPREFIX=$monitors_template "$wine_dir/wineserver" -w
            fi
        ) 9>"$monitors_template.setup.lock"
        export ZEPHIROL_WINE_TEMPLATE=$monitors_template
    fi
    "$here/wine-run.sh" --init "$exe"
    # Through wine-run.sh like every Wine program of the prefix: the first one on a display starts
    # Wine's desktop, which registers the fonts it finds in the prefix for good.
    if ! grep -q '^"UseXRandR"="N"' "$WINEPREFIX/user.reg"; then
        "$here/wine-run.sh" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR \
            /t REG_SZ /d N /f >/dev/null 2>&1
        "$wine_dir/wineserver" -w
    fi
    # A Windows program runs under Wine; a script (*.sh, for example a benchmark that starts
    # Windows programs itself) runs as it is, with the layout's environment and the prefix.
    runner=("$here/wine-run.sh" "$exe")
    case "$exe" in *.sh) runner=("$exe") ;; esac
    status=0
    # The stand-in alone: libraries of the caller's search path are no part of the run.
    ZEPHIROL_MONITORS=$layout LD_LIBRARY_PATH=$standin_dir "${runner[@]}" "$@" || status=$?
    # The program is done: end what Wine keeps running (the desktop, services) at once rather
    # than after the server's idle delay; the next run may be on another display.
    "$wine_dir/wineserver" -k 2>/dev/null || true
    "$wine_dir/wineserver" -w 2>/dev/null || true
    exit $status
fi

if [ $# -lt 2 ]; then
    echo "usage: $0 LAYOUT PROGRAM [ARGS...]   (LAYOUT e.g. 1920x1080+0+0,1280x1024+1920+0)" >&2
    exit 2
fi
layout=$1
exe=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2

# The X screen is the heads' bounding box, which must start at (0,0).
left=32767 top=32767 right=0 bottom=0
IFS=, read -r -a heads <<<"$layout"
for head in "${heads[@]}"; do
    if [[ ! $head =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
        echo "monitors-run: '$head' is not WIDTHxHEIGHT+X+Y" >&2
        exit 2
    fi
    w=$((10#${BASH_REMATCH[1]})) h=$((10#${BASH_REMATCH[2]}))
    x=$((10#${BASH_REMATCH[3]})) y=$((10#${BASH_REMATCH[4]}))
    if [ "$w" -eq 0 ] || [ "$h" -eq 0 ] || [ $((x + w)) -gt 32767 ] || [ $((y + h)) -gt 32767 ]; then
        echo "monitors-run: '$head' is empty or beyond X's 32767 pixels" >&2
        exit 2
    fi
    left=$((x < left ? x : left)) top=$((y < top ? y : top))
    right=$((x + w > right ? x + w : right)) bottom=$((y + h > bottom ? y + h : bottom))
done
if [ ${#heads[@]} -eq 0 ] || [ "$left" -ne 0 ] || [ "$top" -ne 0 ]; then
    echo "monitors-run: the heads of '$layout' must reach X's left and top edges (0)" >&2
    exit 2
fi

# The build folder is the one above PROGRAM that holds CMakeCache.txt.
build=$(dirname "$exe")
while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
[ "$build" = / ] && build=$(dirname "$exe")
export ZEPHIROL_WINEPREFIX=${ZEPHIROL_WINEPREFIX:-"$build/wineprefix-monitors"}
export WINEPREFIX=$ZEPHIROL_WINEPREFIX
mkdir -p "$(dirname "$WINEPREFIX")"

# The stand-in library is built beside the prefix (in the build folder).
exec flock -o "$WINEPREFIX.run.lock" \
    "$here/with-xvfb.sh" -screen 0 "${right}x${bottom}x24" -- \
    "$here/$(basename "$0")" --on-display "$layout" "$(dirname "$WINEPREFIX")/xinerama-standin" \
    "$exe" "$@"
