#!/usr/bin/env bash
# The Windows tests run in the build folder's own Wine prefixes whatever the caller's environment:
# a representative part of the suite (the build's prefix, the scaled-screen prefix that a test
# writes to, the monitors' prefix, the settings in the registry) runs through the usual scripts
# with WINEPREFIX naming a prefix of the caller's, a library path and a fontconfig of the
# caller's; every test must pass, the caller's prefix must be exactly as before, and the build's
# prefixes must hold Wine's own fonts and none of the machine's.
#   tools/test-own-environment.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The caller's prefix: registry files as Wine keeps them and a file of the user's. A Wine that
# used it would load and save the registry (and make drive_c) here.
callers=$work/callers-prefix
mkdir -p "$callers/drive_c/users" "$work/lib"
for hive in system user userdef; do
    printf 'WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\Default\n\n#arch=win64\n' \
        >"$callers/$hive.reg"
done
echo "the user's own file" >"$callers/drive_c/users/note.txt"
snapshot() {
    (cd "$callers" && find . -printf '%p %y %s %T@ %m\n' | LC_ALL=C sort &&
        find . -type f -exec sha256sum {} + | LC_ALL=C sort) | sha256sum
}
before=$(snapshot)

# The programs as their ctest entries run them (tools/wine-run.sh, the scaled-screen prefix that
# settings/Dialog.cmake names, tools/monitors-run.sh), on the current screen.
here=$(cd "$(dirname "$0")" && pwd)
status=0
run() {
    echo "== $*"
    WINEPREFIX=$callers LD_LIBRARY_PATH=$work/lib FONTCONFIG_FILE=/etc/fonts/fonts.conf \
        "$@" --gtest_color=no --gtest_brief=1 || status=1
}
run "$here/wine-run.sh" "$build/host/host_window_handle_tests.exe"
run "$here/wine-run.sh" "$build/settings/settings_registry_tests.exe"
run env ZEPHIROL_WINEPREFIX="$build/wineprefix-144dpi" \
    "$here/wine-run.sh" "$build/settings/settings_dialog_scaling_tests.exe"
run "$here/monitors-run.sh" 1920x1080+0+0,1280x1024+1920+0 \
    "$build/tools/monitors/monitors_harness_tests.exe"

# Wine records in a prefix's registry every font it has found, and loads them from there ever
# after: the machine's fonts would show as paths outside Wine's own folder.
for prefix in "$build/wineprefix" "$build/wineprefix-144dpi" "$build/wineprefix-monitors"; do
    fonts=$(grep -a '^"[^"]*"="Z:' "$prefix/system.reg" || true)
    foreign=$(grep -vF '"Z:\\usr\\share\\wine\\fonts' <<<"$fonts" || true)
    if [ -n "$foreign" ]; then
        echo "own-environment: $prefix holds fonts of the machine's, for example:" >&2
        head -3 <<<"$foreign" >&2
        status=1
    fi
    if ! grep -qF '"Tahoma (TrueType)"="Z:\\usr\\share\\wine\\fonts\\tahoma.ttf"' <<<"$fonts"; then
        echo "own-environment: $prefix does not hold Wine's own Tahoma" >&2
        status=1
    fi
done

if [ "$(snapshot)" != "$before" ]; then
    echo "own-environment: the caller's prefix was changed:" >&2
    (cd "$callers" && find . -newer "$callers/drive_c/users/note.txt" -printf '  %p\n') >&2
    exit 1
fi
[ "$status" -eq 0 ] || { echo "own-environment: failed with the caller's environment set" >&2; exit 1; }
echo "own-environment: the tests passed, the caller's prefix is unchanged, the fonts are Wine's own"
