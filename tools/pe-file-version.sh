#!/usr/bin/env bash
# pe-file-version.sh FILE — the file version in FILE's version record (the VS_FIXEDFILEINFO of a
# Windows program), as MAJOR.MINOR.PATCH.TWEAK; fails when FILE has none.
set -euo pipefail
# The record starts with its signature 0xFEEF04BD; the two 32-bit halves of the file version
# follow 8 bytes on, each a little-endian pair of 16-bit numbers, low number first.
offset=$(LC_ALL=C grep -obUaP -m 1 '\xBD\x04\xEF\xFE' "$1" | awk -F: 'NR == 1 { print $1 }' || true)
[ -n "$offset" ] || { echo "pe-file-version: no version record in $1" >&2; exit 1; }
read -r minor major tweak patch < <(od -An -tu2 -j $((offset + 8)) -N 8 "$1")
echo "$major.$minor.$patch.$tweak"
