#!/usr/bin/env bash
# Installs what building, testing and running Zephirol need on a Debian 12 machine.
# Idempotent and quick when everything is already there.
set -eu
packages=(
    cmake ninja-build gcc g++ googletest libgtest-dev libbenchmark-dev
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
    wine wine64 xvfb xauth x11-utils xdotool imagemagick nsis
    osslsigncode openssl git
    libx11-dev libxext-dev libxres-dev dpkg-dev groff-base xscreensaver xscreensaver-data-extra
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
