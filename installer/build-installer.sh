#!/usr/bin/env bash
# build-installer.sh SCR64 SCR32 OUTFILE [amd64]
# Builds the installer from the two savers. With "amd64" the installer itself is a 64-bit program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scr64=$(readlink -f "$1")
scr32=$(readlink -f "$2")
out=$(readlink -f "$(dirname "$3")")/$(basename "$3")
icon="$here/../resources/Zephirol.ico"
[ -f "$icon" ] || icon=/usr/share/nsis/Contrib/Graphics/Icons/modern-install.ico
extra=()
[ "${4:-}" = amd64 ] && extra+=(-DAMD64)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
makensis -V2 "${extra[@]}" -DSCR64="$scr64" -DSCR32="$scr32" -DOUTFILE="$out" -DICON="$(readlink -f "$icon")" \
    "$here/Zephirol.nsi" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
