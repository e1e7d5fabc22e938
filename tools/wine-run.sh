#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine with a prefix of the build folder's own.
# Used as CMAKE_CROSSCOMPILING_EMULATOR, so ctest runs Windows tests through it.
# The prefix lives in the program's build tree; the project's own scripts choose another one of
# the build's through ZEPHIROL_WINEPREFIX. A WINEPREFIX of the caller's is never used: the tests
# would write into the user's own prefix and see its settings.
set -eu
# "wine-run.sh --init PROGRAM" only prepares the prefix that PROGRAM would use.
init_only=""
if [ "${1:-}" = --init ]; then
    init_only=1
    shift
fi
exe=$1
shift
if [ -n "${ZEPHIROL_WINEPREFIX:-}" ]; then
    export WINEPREFIX=$ZEPHIROL_WINEPREFIX
else
    dir=$(cd "$(dirname "$exe")" && pwd)
    # Walk up to the folder that holds CMakeCache.txt: that is the build folder.
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    [ "$dir" = / ] && dir=$(cd "$(dirname "$exe")" && pwd)
    export WINEPREFIX="$dir/wineprefix"
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No debugger: a program that crashes ends at once with its status, instead of waiting behind
# Wine's crash dialog on the virtual screen until the test's time runs out.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winedbg.exe=d"}
wine=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # First use: create the prefix once, under a lock, so parallel tests do not race.
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            "$wine" wineboot -i >/dev/null 2>&1 || true
            # Unmanaged windows: without a window manager (Xvfb) Wine otherwise waits about 2 s
            # for one every time a top-level window is hidden or destroyed.
            "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
                >/dev/null 2>&1 || true
            /usr/lib/wine/wineserver -w || true
        fi
    ) 9>"$WINEPREFIX.lock"
fi
[ -n "$init_only" ] && exit 0
exec "$wine" "$exe" "$@"
