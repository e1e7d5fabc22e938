#!/usr/bin/env bash
# build-installer.sh VERSION SCR64 SCR32 OUTFILE [amd64]
# Builds the installer of version VERSION (as project() gives it, e.g. 1.0.1) from the two savers.
# With "amd64" the installer itself is a 64-bit program. With SIGN_PFX set (see
# tools/sign-file.sh), the installer and the uninstaller that it writes are signed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
version=$1
scr64=$(readlink -f "$2")
scr32=$(readlink -f "$3")
out=$(readlink -f "$(dirname "$4")")/$(basename "$4")
# The version record takes four numbers: the parts that the project leaves out are 0.
IFS=. read -r major minor patch tweak <<<"$version"
quad="$major.${minor:-0}.${patch:-0}.${tweak:-0}"
icon="$here/../resources/Zephirol.ico"
[ -f "$icon" ] || icon=/usr/share/nsis/Contrib/Graphics/Icons/modern-install.ico
extra=()
[ "${5:-}" = amd64 ] && extra+=(-DAMD64)
[ -n "${SIGN_PFX:-}" ] && extra+=(-DSIGN_COMMAND="$(readlink -f "$here/../tools/sign-file.sh")")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
makensis -V2 "${extra[@]}" -DVERSION="$version" -DVERSION_QUAD="$quad" -DSCR64="$scr64" \
    -DSCR32="$scr32" -DOUTFILE="$out" -DICON="$(readlink -f "$icon")" \
    "$here/Zephirol.nsi" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
