#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine with a prefix of the build folder's own.
# Used as CMAKE_CROSSCOMPILING_EMULATOR, so ctest runs Windows tests through it.
# The prefix lives in the program's build tree; the project's own scripts choose another one of
# the build's through ZEPHIROL_WINEPREFIX. A WINEPREFIX of the caller's is never used: the tests
# would write into the user's own prefix and see its settings.
set -eu
# "wine-run.sh --init PROGRAM" only prepares the prefix that PROGRAM would use; "wine-run.sh
# --init-prefix DIR" prepares DIR as a prefix (for scripts that run Wine themselves).
init_only=""
if [ "${1:-}" = --init ]; then
    init_only=1
    shift
elif [ "${1:-}" = --init-prefix ]; then
    init_only=1
    export ZEPHIROL_WINEPREFIX=$2
    set -- "$2/none.exe"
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

# Fonts: Wine's own (Debian's fonts-wine) and none of the machine's, so that text measures the
# same on every machine, and the dialog's layout with it (tools/wine-fonts.conf says how). Set
# before the prefix is made: Wine records the fonts it finds in the prefix's registry and loads
# them from there ever after, so a prefix made with the machine's fonts keeps them.
use_wine_fonts() {
    if [ ! -f /usr/share/wine/fonts/tahoma.ttf ]; then
        echo "wine-run: Wine's own fonts (Debian's fonts-wine) are missing: run tools/setup.sh" >&2
        exit 1
    fi
    FONTCONFIG_FILE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-fonts.conf
    export FONTCONFIG_FILE
    if [ -f "$WINEPREFIX/system.reg" ] &&
        grep -a '^"[^"]*"="Z:' "$WINEPREFIX/system.reg" | grep -qvF '"Z:\\usr\\share\\wine\\fonts'; then
        echo "wine-run: $WINEPREFIX was made with the machine's fonts; remove it for Wine's own" >&2
    fi
}
use_wine_fonts

# No debugger: a program that crashes ends at once with its status, instead of waiting behind
# Wine's crash dialog on the virtual screen until the test's time runs out.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winedbg.exe=d"}
wine=/usr/lib/wine/wine64
# Every prefix is a copy of one template, made once per clone (build/wineprefix-template): making
# a prefix takes Wine 10 to 30 s of processor time, copying one a fraction of a second.
template=${ZEPHIROL_WINE_TEMPLATE:-"$(cd "$(dirname "$0")/.." && pwd)/build/wineprefix-template"}
# Creates prefix $1 from nothing, or does nothing where it is already there.
make_prefix() {
    local prefix=$1
    [ -f "$prefix/system.reg" ] && return 0
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/system.reg" ]; then
            rm -rf "$prefix"
            WINEPREFIX=$prefix "$wine" wineboot -i >/dev/null 2>&1 || true
            # Unmanaged windows: without a window manager (Xvfb) Wine otherwise waits about 2 s
            # for one every time a top-level window is hidden or destroyed.
            WINEPREFIX=$prefix "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed \
                /t REG_SZ /d N /f >/dev/null 2>&1 || true
            WINEPREFIX=$prefix /usr/lib/wine/wineserver -w || true
        fi
    ) 9>"$prefix.lock"
}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # First use: copy the template, under a lock, so parallel tests do not race. The copy's files
    # keep their times, so Wine sees a prefix that is up to date and does not update it again.
    make_prefix "$template"
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            rm -rf "$WINEPREFIX.copy"
            cp -a "$template" "$WINEPREFIX.copy" && rm -rf "$WINEPREFIX" &&
                mv "$WINEPREFIX.copy" "$WINEPREFIX"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
[ -n "$init_only" ] && exit 0
exec "$wine" "$exe" "$@"
