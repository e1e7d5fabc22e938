#!/usr/bin/env bash
# test-dist.sh — the release files are the same bytes whoever builds them, and say what they are:
# - a second build of the same sources, in another folder and later, gives byte-identical files;
# - SHA256SUMS lists every file and `sha256sum -c` accepts it, and refuses a changed file;
# - both savers, the installer and the display mode's package carry the project's version.
# The first build is the one in build/ (make build); the second builds only the two savers and
# the display mode.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/checks.sh"
work="$root/build/dist-check"
first="$work/first-dist"
second="$work/second"
jobs=${JOBS:-2}
unset SIGN_PFX SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL # unsigned: a signature holds a signing time
# The package's file times: this commit's, for the copy below has no history to read them from.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
rm -rf "$work"
mkdir -p "$second/src"

"$root/tools/make-dist.sh" "$first" >"$work/first.log" 2>&1 ||
    { cat "$work/first.log"; echo "FAILED: make-dist in build/"; exit 1; }
check "make-dist says in one line that it does not sign" test "$(grep -c unsigned "$work/first.log")" -eq 1

# The second build, minutes after the first: the sources as the first build saw them (tracked and
# new files; not ignored or deleted ones), in a folder of a different name and depth.
sources() {
    git -C "$root" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$root/$f" ] && printf '%s\0' "$f"; done
}
sources | tar -C "$root" --null -T - -cf - | tar -C "$second/src" -xf -
(
    set -e
    cd "$second/src"
    cmake --preset win64 -DZEPHIROL_TESTS=OFF -DZEPHIROL_BENCHMARKS=OFF
    cmake --build --preset win64 -j "$jobs" --target Zephirol
    cmake --preset win32
    cmake --build --preset win32 -j "$jobs" --target Zephirol
    cmake --preset native -DZEPHIROL_TESTS=OFF -DZEPHIROL_BENCHMARKS=OFF
    cmake --build --preset native -j "$jobs" --target zephirol zephirol_man_page zephirol-wayland \
        zephirol-wayland_man_page
    tools/make-dist.sh "$second/dist"
) >"$work/second.log" 2>&1 || { cat "$work/second.log"; echo "FAILED: second build"; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/win64/CMakeCache.txt")
deb="zephirol_${version}_$(dpkg --print-architecture).deb"
for file in x64/Zephirol.scr x86/Zephirol.scr ZephirolSetup.exe "$deb" SHA256SUMS; do
    check "$file: the same bytes from both builds" cmp "$first/$file" "$second/dist/$file" ||
        cmp -l "$first/$file" "$second/dist/$file" | head -n 5 # the first bytes that differ
done

# The second build's compiles come from the compiler cache (entries keyed by the sources and the
# flags with paths taken relative to the folder): what it shows is that linking and packing add
# nothing of the folder or the time. That no folder's path reaches the files through the
# compiler is checked here on its own, with or without the cache.
for file in x64/Zephirol.scr x86/Zephirol.scr; do
    check "$file: holds no path of the build's folder" bash -c "! grep -qaF '$root' '$first/$file'"
done
mkdir -p "$work/deb"
dpkg-deb -x "$first/$deb" "$work/deb"
check "$deb: its programs hold no path of the build's folder" \
    bash -c "! grep -rqaF '$root' '$work/deb/usr'"

listed() { awk '{ print $2 }' "$first/SHA256SUMS"; }
present() { (cd "$first" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort); }
check "SHA256SUMS lists every release file" diff <(listed) <(present)
check "sha256sum -c accepts SHA256SUMS" bash -c "cd '$first' && sha256sum --strict -c SHA256SUMS"
cp -r "$first" "$work/changed"
printf 'X' | dd of="$work/changed/x64/Zephirol.scr" bs=1 seek=4096 conv=notrunc 2>/dev/null
check "sha256sum -c refuses a changed file" bash -c "cd '$work/changed' && ! sha256sum -c SHA256SUMS"

quad=$(version_quad "$version")
for file in x64/Zephirol.scr x86/Zephirol.scr ZephirolSetup.exe; do
    check "$file: version record $quad" test "$("$root/tools/pe-file-version.sh" "$first/$file")" = "$quad"
done
# Tools that watch for key loggers score a screen saver that imports GetAsyncKeyState.
check "x64/Zephirol.scr imports no GetAsyncKeyState" \
    bash -c "! x86_64-w64-mingw32-objdump -p '$first/x64/Zephirol.scr' | grep -q GetAsyncKeyState"
check "x86/Zephirol.scr imports no GetAsyncKeyState" \
    bash -c "! i686-w64-mingw32-objdump -p '$first/x86/Zephirol.scr' | grep -q GetAsyncKeyState"
check "$deb: version $version" test "$(dpkg-deb -f "$first/$deb" Version)" = "$version"
checks_summary release-files
