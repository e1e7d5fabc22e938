#!/usr/bin/env bash
# Release files: both savers and the installer, in dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
scr64=$(find build/win64/host -name Zephirol.scr | head -n 1)
scr32=$(find build/win32/host -name Zephirol.scr | head -n 1)
[ -n "$scr64" ] && [ -n "$scr32" ] || { echo "make-dist: build the win64 and win32 presets first" >&2; exit 1; }
rm -rf dist
mkdir -p dist/x64 dist/x86
cp "$scr64" dist/x64/Zephirol.scr
cp "$scr32" dist/x86/Zephirol.scr
x86_64-w64-mingw32-strip dist/x64/Zephirol.scr
i686-w64-mingw32-strip dist/x86/Zephirol.scr
installer/build-installer.sh dist/x64/Zephirol.scr dist/x86/Zephirol.scr dist/ZephirolSetup.exe
ls -l dist dist/x64 dist/x86
