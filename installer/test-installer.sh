#!/usr/bin/env bash
# test-installer.sh SCR WORKDIR VERSION — builds the installer of version VERSION around SCR, then:
# silent install, checks, a run of the installed saver, silent uninstall, checks, in a Wine prefix
# of its own. Needs a display (run under xvfb-run).
# With SIGN_PFX and SIGN_PASSWORD_FILE set the installer is built signed (see build-installer.sh);
# with SIGNATURE_CA set too, the installer and the uninstaller that it writes must carry a
# signature that osslsigncode verifies against that certificate.
set -uo pipefail
scr=$1
work=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/checks.sh"
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
regq() { "$wine" reg query "$@" 2>/dev/null | tr -d '\r'; }
verify_signature() { osslsigncode verify -CAfile "$SIGNATURE_CA" -in "$1"; }

"$here/build-installer.sh" "$version" "$scr" "$scr" "$work/ZephirolSetup.exe" amd64 || { echo "FAILED: makensis"; exit 1; }
quad=$(version_quad "$version")
check "installer's version record is $quad" \
    test "$("$here/../tools/pe-file-version.sh" "$work/ZephirolSetup.exe")" = "$quad"
[ -n "${SIGNATURE_CA:-}" ] && check "installer's signature verifies" verify_signature "$work/ZephirolSetup.exe"
# A fresh prefix as every Windows test has it (unmanaged windows; a copy of the clone's template).
"$here/../tools/wine-run.sh" --init-prefix "$WINEPREFIX"
sys="$WINEPREFIX/drive_c/windows/system32"
inst="$WINEPREFIX/drive_c/Program Files/Zephirol"
"$wine" reg add "HKCU\\Control Panel\\Desktop" /v SCRNSAVE.EXE /t REG_SZ /d "C:\\windows\\system32\\other.scr" /f >/dev/null 2>&1
"$wine" reg add "HKCU\\Software\\Q&X\\Screensavers\\Balls" /v Number /t REG_DWORD /d 3 /f >/dev/null 2>&1

"$wine" "$work/ZephirolSetup.exe" /S
check "installer exits 0" test $? -eq 0
/usr/lib/wine/wineserver -w
check "saver in the system folder" cmp "$scr" "$sys/Zephirol.scr"
check "uninstaller present" test -f "$inst/Uninstall.exe"
check "made the current screen saver" bash -c "$(declare -f regq); wine=$wine; regq 'HKCU\\Control Panel\\Desktop' /v SCRNSAVE.EXE | grep -qi 'system32\\\\Zephirol.scr'"
check "listed among installed programs" bash -c "$(declare -f regq); wine=$wine; regq 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zephirol' /v DisplayName | grep -q 'The Zephirol Screen Saver'"
check "listed as version $version" bash -c "$(declare -f regq); wine=$wine; regq 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zephirol' /v DisplayVersion | grep -qE 'REG_SZ +${version//./\\.}$'"
if [ -n "${SIGNATURE_CA:-}" ]; then
    check "installed saver's signature verifies" verify_signature "$sys/Zephirol.scr"
    check "uninstaller written by the installer is signed" verify_signature "$inst/Uninstall.exe"
fi

# The installed saver runs in its test window until that window is closed.
"$wine" 'C:\windows\system32\Zephirol.scr' /t &
pid=$!
found=""
for _ in $(seq 1 40); do
    found=$(xdotool search --name '^The Zephirol Screen Saver$' 2>/dev/null | head -n 1)
    [ -n "$found" ] && break
    sleep 0.25
done
check "installed saver shows its test window" test -n "$found"
sleep 1
check "installed saver still running" kill -0 "$pid"
# Alt+F4 on the focused window: the caption's close command, as a user gives it.
[ -n "$found" ] && xdotool windowfocus --sync "$found" key alt+F4 2>/dev/null
for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
check "closing the test window ends the saver" bash -c "! kill -0 $pid"
kill "$pid" 2>/dev/null
/usr/lib/wine/wineserver -w

"$wine" "C:\\Program Files\\Zephirol\\Uninstall.exe" /S '_?=C:\Program Files\Zephirol'
check "uninstaller exits 0" test $? -eq 0
/usr/lib/wine/wineserver -w
check "saver removed" test ! -e "$sys/Zephirol.scr"
rm -f "$inst/Uninstall.exe" # with _?= the uninstaller cannot delete the running copy of itself
check "uninstall entry removed" bash -c "$(declare -f regq); wine=$wine; ! regq 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zephirol' | grep -q DisplayName"
check "previous screen saver given back" bash -c "$(declare -f regq); wine=$wine; regq 'HKCU\\Control Panel\\Desktop' /v SCRNSAVE.EXE | grep -qi 'other.scr'"
check "settings kept by default" bash -c "$(declare -f regq); wine=$wine; regq 'HKCU\\Software\\Q&X\\Screensavers\\Balls' /v Number | grep -q 0x3"

# Second round: no previous saver, uninstall with /REMOVESETTINGS removes the record too.
"$wine" reg delete "HKCU\\Control Panel\\Desktop" /v SCRNSAVE.EXE /f >/dev/null 2>&1
"$wine" "$work/ZephirolSetup.exe" /S && /usr/lib/wine/wineserver -w
"$wine" "C:\\Program Files\\Zephirol\\Uninstall.exe" /S /REMOVESETTINGS '_?=C:\Program Files\Zephirol'
/usr/lib/wine/wineserver -w
check "screen saver value removed when there was none before" bash -c "$(declare -f regq); wine=$wine; ! regq 'HKCU\\Control Panel\\Desktop' /v SCRNSAVE.EXE | grep -q SCRNSAVE"
check "settings removed on request" bash -c "$(declare -f regq); wine=$wine; ! regq 'HKCU\\Software\\Q&X\\Screensavers\\Balls' | grep -q Number"

checks_summary installer
