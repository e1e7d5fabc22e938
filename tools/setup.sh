#!/usr/bin/env bash
# Installs what building, testing and running Zephirol need on a Debian 12 machine.
# Idempotent and quick when everything is already there.
# clang and libclang-rt-14-dev: the fuzz targets (libFuzzer and the sanitizers' runtimes of clang 14,
# Debian 12's clang). fonts-wine: Wine's own fonts, the only ones the project's Wine runs see
# (tools/wine-fonts.conf). kwin-wayland, mutter and dbus: the Wayland tests' KDE and GNOME
# compositors and their session buses; plasma-wayland-protocols: KWin's idle protocol (which
# sway 1.7 speaks too) and its fake-input protocol, the tests' input there; libdecor: the window's title bar where the compositor draws none.
# python3-dbusmock and libsystemd-dev: the desktop's services (idle, lock, power) on a private bus;
# sd-bus (libsystemd) also carries the tests' calls to KWin and Mutter, and the display mode's and
# the Wayland program's watch on the power supply (UPower, power-profiles-daemon). libxdamage-dev:
# the display mode's tests see when each frame reaches the screen. desktop-file-utils: the package
# test's check of the desktop entries.
set -eu
packages=(
    cmake ninja-build gcc g++ googletest libgtest-dev libbenchmark-dev
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
    wine wine64 fonts-wine xvfb xauth x11-utils xdotool imagemagick nsis
    osslsigncode openssl git ccache
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxres-dev dpkg-dev groff-base lintian
    xscreensaver xscreensaver-data-extra
    libwayland-dev wayland-protocols libxkbcommon-dev sway grim wtype weston
    kwin-wayland mutter dbus plasma-wayland-protocols libdecor-0-dev libdecor-0-plugin-1-cairo
    python3-dbusmock libsystemd-dev libxdamage-dev desktop-file-utils
    clang libclang-rt-14-dev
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
