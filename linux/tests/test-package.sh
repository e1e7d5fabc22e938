#!/usr/bin/env bash
# test-package.sh BUILD_DIR SOURCE_DIR VERSION — the Debian package, made with CPack from the
# build in BUILD_DIR: Debian's own checks (lintian) without an error or a warning, its name,
# version, maintainer, architecture and the dependencies that dpkg-shlibdeps works out, exactly
# its files, a program that runs and says its version, the settings file of the sources whose
# defaults are the program's, a desktop entry that starts the installed program, a manual page
# that formats without a warning, and the copyright and changelog of the sources.
set -uo pipefail
build=$1
source=$2
version=$3
source "$source/tools/checks.sh"
work="$build/linux/package-test"
rm -rf "$work"
mkdir -p "$work"
arch=$(dpkg --print-architecture)
deb="$work/zephirol_${version}_${arch}.deb"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAILED: cpack"; exit 1; }
check "cpack makes $(basename "$deb")" test -f "$deb" || { ls "$work"; exit 1; }

lintian_output=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1)
check "lintian finds no error and no warning" test $? -eq 0 || echo "$lintian_output"
[ -z "$lintian_output" ] || echo "lintian: $lintian_output"

field() { dpkg-deb -f "$deb" "$1"; }
check "Package: zephirol" test "$(field Package)" = zephirol
check "Version: $version, the project's" test "$(field Version)" = "$version"
check "Architecture: $arch" test "$(field Architecture)" = "$arch"
check "Maintainer: a name and an address" grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(field Maintainer)"
depends=$(field Depends)
echo "Depends: $depends"
# libsystemd0: the display mode's watch on the power supply (sd-bus).
for library in libc6 libx11-6 libxext6 libxrandr2 libxinerama1 libwayland-client0 libxkbcommon0 \
    libwayland-cursor0 libdecor-0-0 libsystemd0; do
    # A version bound on libc6 is dpkg-shlibdeps' work; nobody wrote it by hand.
    check "depends on $library" grep -Eq "(^|, )$library( \(>= [^)]+\))?(,|$)" <<<"$depends"
done
check "the C library's version worked out by dpkg-shlibdeps" grep -Eq "libc6 \(>= [0-9.]+\)" <<<"$depends"

expected_files="./usr/bin/zephirol-wayland
./usr/libexec/xscreensaver/zephirol
./usr/share/applications/screensavers/zephirol.desktop
./usr/share/doc/zephirol/changelog.gz
./usr/share/doc/zephirol/copyright
./usr/share/man/man6/zephirol-wayland.6.gz
./usr/share/man/man6/zephirol.6.gz
./usr/share/xscreensaver/config/zephirol.xml
./usr/share/zephirol/zephirol-wayland-idle.desktop"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
check "exactly its files" test "$files" = "$expected_files" ||
    diff <(echo "$expected_files") <(echo "$files")
check "the program is executable by everyone" \
    bash -c "dpkg-deb -c '$deb' | grep -q '^-rwxr-xr-x root/root .* ./usr/libexec/xscreensaver/zephirol$'"

dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/libexec/xscreensaver/zephirol"
check "the packaged program says its version" test "$("$program" --version)" = "zephirol $version"
check "the packaged settings file is the source's" \
    cmp "$work/root/usr/share/xscreensaver/config/zephirol.xml" "$source/x11/zephirol.xml"
# Each slider's default is what the program itself takes when the option is left off.
help=$("$program" --help)
for id in count speed; do
    default=$(tr '\n' ' ' <"$source/x11/zephirol.xml" |
        grep -o "<number id=\"$id\"[^>]*>" | grep -o 'default="[0-9]*"' | tr -dc 0-9)
    check "--$id: the settings file's default $default is the program's" \
        grep -Eq -- "--$id N .*\(default $default\)" <<<"$help"
done
desktop="$work/root/usr/share/applications/screensavers/zephirol.desktop"
check "the desktop entry starts the installed program" \
    grep -qx "Exec=/usr/libexec/xscreensaver/zephirol --root" "$desktop"
check "the desktop entry is listed as a screen saver" grep -qx "Categories=Screensaver;" "$desktop"
man_warnings=$(zcat "$work/root/usr/share/man/man6/zephirol.6.gz" | groff -man -ww -z 2>&1)
check "the manual page formats without a warning" test -z "$man_warnings" || echo "$man_warnings"
check "the manual page carries the version" \
    bash -c "zcat '$work/root/usr/share/man/man6/zephirol.6.gz' | grep -q 'Zephirol $version'"
doc="$work/root/usr/share/doc/zephirol"
check "the copyright file is the source's" cmp "$doc/copyright" "$source/linux/package/copyright"
check "the changelog is the source's" cmp <(zcat "$doc/changelog.gz") "$source/linux/package/changelog"
zcat "$doc/changelog.gz" >"$work/changelog"
check "the changelog's latest entry is this version" \
    test "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version"
check "the changelog is compressed without a time" \
    test "$(od -An -tu4 -j4 -N4 "$doc/changelog.gz" | tr -d ' ')" = 0
check "the program is built with bind-now" bash -c "readelf -d '$program' | grep -q 'BIND_NOW'"
check "the program uses fortified C library calls" bash -c "readelf -s --wide '$program' | grep -q '__.*_chk@'"
check "the program carries no .comment or .note section" \
    bash -c "readelf -S --wide '$program' >'$work/sections' && ! grep -Eq ' \.(comment|note) ' '$work/sections'"
# The Wayland front end: its program and manual page.
wayland="$work/root/usr/bin/zephirol-wayland"
check "zephirol-wayland is executable by all" \
    bash -c "dpkg-deb -c '$deb' | grep -q '^-rwxr-xr-x root/root .* ./usr/bin/zephirol-wayland$'"
check "zephirol-wayland is built with bind-now" bash -c "readelf -d '$wayland' | grep -q 'BIND_NOW'"
check "zephirol-wayland tells its version" test "$("$wayland" --version)" = "zephirol-wayland $version"
wayland_man_warnings=$(zcat "$work/root/usr/share/man/man6/zephirol-wayland.6.gz" | groff -man -ww -z 2>&1)
check "zephirol-wayland's manual page formats without a warning" test -z "$wayland_man_warnings" ||
    echo "$wayland_man_warnings"
idle_entry="$work/root/usr/share/zephirol/zephirol-wayland-idle.desktop"
check "the autostart entry starts the installed program with --idle" \
    grep -qx "Exec=zephirol-wayland --idle 300" "$idle_entry"
check "the autostart entry is valid" desktop-file-validate "$idle_entry"
# swayidle -w waits for its command to end before anything else, its lock included: a saver that
# runs until input comes would hold the lock back.
wayland_man_text=$(zcat "$work/root/usr/share/man/man6/zephirol-wayland.6.gz" | groff -man -Tutf8 2>/dev/null)
check "zephirol-wayland's manual page starts it from swayidle" \
    grep -q "swayidle timeout 300 'zephirol-wayland'" <<<"$wayland_man_text"
check "zephirol-wayland's manual page never gives swayidle -w" \
    bash -c "! grep -Eq 'swayidle +[-‐−]w' <<<\"\$1\"" _ "$wayland_man_text"
checks_summary package
