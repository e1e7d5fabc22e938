#!/usr/bin/env bash
# make-dist.sh [DIST] — the release files, from the win64, win32 and native builds in build/, in
# DIST (dist/ by default): x64/Zephirol.scr, x86/Zephirol.scr, ZephirolSetup.exe, the Linux
# display mode's package zephirol_VERSION_ARCH.deb and SHA256SUMS.
# The same commit gives the same bytes, whatever the folder and the time of the build: the
# package's file times are SOURCE_DATE_EPOCH, by default the time of the last commit.
# With SIGN_PFX and SIGN_PASSWORD_FILE set (SIGN_TIMESTAMP_URL optional; see sign-file.sh), both
# savers, the installer and the uninstaller that it writes are signed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(realpath -m "${1:-$root/dist}")
cd "$root"
scr64=$(find build/win64/host -name Zephirol.scr | head -n 1)
scr32=$(find build/win32/host -name Zephirol.scr | head -n 1)
[ -n "$scr64" ] && [ -n "$scr32" ] || { echo "make-dist: build the win64 and win32 presets first" >&2; exit 1; }
[ -x build/native/x11/zephirol ] && [ -x build/native/wayland/zephirol-wayland ] &&
    [ -f build/native/CPackConfig.cmake ] ||
    { echo "make-dist: build the native preset first (zephirol and zephirol-wayland)" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win64/CMakeCache.txt)

if [ -n "${SIGN_PFX:-}" ] || [ -n "${SIGN_PASSWORD_FILE:-}" ]; then
    [ -r "${SIGN_PFX:-}" ] && [ -r "${SIGN_PASSWORD_FILE:-}" ] || {
        echo "make-dist: signing needs both SIGN_PFX and SIGN_PASSWORD_FILE, readable files" >&2
        exit 1
    }
    export SIGN_PFX SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL
    sign=tools/sign-file.sh
    echo "make-dist: signing with $SIGN_PFX${SIGN_TIMESTAMP_URL:+, time stamps from $SIGN_TIMESTAMP_URL}"
else
    sign=:
    echo "make-dist: unsigned (make dist SIGN_PFX=cert.pfx SIGN_PASSWORD_FILE=password.txt signs)"
fi

rm -rf "$dist"
mkdir -p "$dist/x64" "$dist/x86"
cp "$scr64" "$dist/x64/Zephirol.scr"
cp "$scr32" "$dist/x86/Zephirol.scr"
"$sign" "$dist/x64/Zephirol.scr"
"$sign" "$dist/x86/Zephirol.scr"
installer/build-installer.sh "$version" "$dist/x64/Zephirol.scr" "$dist/x86/Zephirol.scr" \
    "$dist/ZephirolSetup.exe"
# The Linux front ends' Debian package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
        { echo "make-dist: no commit to take the package's file times from; set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
package_work=$(mktemp -d)
(cd "$package_work" && cpack --config "$root/build/native/CPackConfig.cmake" -B "$package_work") \
    >"$package_work/cpack.log" 2>&1 || { cat "$package_work/cpack.log"; rm -rf "$package_work"; exit 1; }
cp "$package_work"/zephirol_*.deb "$dist/"
rm -rf "$package_work"
# Checksums of everything else in DIST, by paths relative to it: `cd DIST && sha256sum -c SHA256SUMS`.
(cd "$dist" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
    xargs -d '\n' sha256sum >SHA256SUMS)
ls -l "$dist" "$dist/x64" "$dist/x86"
