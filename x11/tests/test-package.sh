#!/usr/bin/env bash
# test-package.sh BUILD_DIR SOURCE_DIR VERSION — the display mode's Debian package, made with
# CPack from the build in BUILD_DIR: its name, version, architecture and the dependencies that
# dpkg-shlibdeps works out, exactly its four files, a program that runs and says its version,
# the settings file of the sources whose defaults are the program's, a desktop entry that
# starts the installed program, and a manual page that formats without a warning.
set -uo pipefail
build=$1
source=$2
version=$3
source "$source/tools/checks.sh"
work="$build/x11/package-test"
rm -rf "$work"
mkdir -p "$work"
arch=$(dpkg --print-architecture)
deb="$work/zephirol_${version}_${arch}.deb"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAILED: cpack"; exit 1; }
check "cpack makes $(basename "$deb")" test -f "$deb" || { ls "$work"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
check "Package: zephirol" test "$(field Package)" = zephirol
check "Version: $version, the project's" test "$(field Version)" = "$version"
check "Architecture: $arch" test "$(field Architecture)" = "$arch"
depends=$(field Depends)
echo "Depends: $depends"
for library in libc6 libx11-6 libxext6; do
    # A version bound on libc6 is dpkg-shlibdeps' work; nobody wrote it by hand.
    check "depends on $library" grep -Eq "(^|, )$library( \(>= [^)]+\))?(,|$)" <<<"$depends"
done
check "the C library's version worked out by dpkg-shlibdeps" grep -Eq "libc6 \(>= [0-9.]+\)" <<<"$depends"

expected_files="./usr/libexec/xscreensaver/zephirol
./usr/share/applications/screensavers/zephirol.desktop
./usr/share/man/man6/zephirol.6.gz
./usr/share/xscreensaver/config/zephirol.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
check "exactly its four files" test "$files" = "$expected_files" ||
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
checks_summary package
