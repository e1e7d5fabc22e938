#!/usr/bin/env bash
# test-signing.sh — a signed release, with a throwaway certificate made here:
# - `make dist SIGN_PFX=... SIGN_PASSWORD_FILE=...` signs both savers, the installer and the
#   uninstaller, and the password shows on no command line and in no output;
# - osslsigncode verifies each signature (SHA-256), and refuses each file once a byte changes;
# - the signed installer installs and uninstalls silently under Wine, and the saver and uninstaller
#   that it writes verify (installer/test-installer.sh; needs a display: run under xvfb-run).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/checks.sh"
work="$root/build/signing-check"
unset SIGN_PFX SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL # only this test's certificate; no network
rm -rf "$work"
mkdir -p "$work/shims"
chmod 700 "$work"
# The key and its password go when the test ends; the logs stay.
trap 'rm -f "$work/key.pem" "$work/cert.pfx" "$work/password.txt"' EXIT

# The certificate: self-signed, for code signing, valid two days; the PKCS#12 file's password is
# random and lives only in its file.
openssl rand -hex 24 >"$work/password.txt"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
    -subj "/CN=Zephirol throwaway test signer" -addext "keyUsage=digitalSignature" \
    -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 &&
    openssl pkcs12 -export -in "$work/cert.pem" -inkey "$work/key.pem" -out "$work/cert.pfx" \
        -passout "file:$work/password.txt" ||
    { echo "FAILED: making the throwaway certificate"; exit 1; }
password=$(cat "$work/password.txt")

# Every command line of the signing tools is recorded on its way through these stand-ins.
for tool in osslsigncode makensis; do
    cat >"$work/shims/$tool" <<SHIM
#!/bin/sh
printf '%s\n' "$tool \$*" >>"$work/command-lines"
exec $(command -v $tool) "\$@"
SHIM
    chmod +x "$work/shims/$tool"
done

# Half the signing variables is an error, not an unsigned release.
refused() { ! env "$1" "$root/tools/make-dist.sh" "$work/half-dist" && [ ! -e "$work/half-dist" ]; }
for half in "SIGN_PFX=$work/cert.pfx" "SIGN_PASSWORD_FILE=$work/password.txt"; do
    check "make-dist refuses ${half%%=*} alone" refused "$half"
done

dist="$work/dist"
PATH="$work/shims:$PATH" make -C "$root" --no-print-directory dist DIST="$dist" \
    SIGN_PFX="$work/cert.pfx" SIGN_PASSWORD_FILE="$work/password.txt" SIGN_TIMESTAMP_URL= \
    >"$work/make-dist.log" 2>&1
check "make dist signs" test $? -eq 0 || cat "$work/make-dist.log"
check "four files signed: both savers, the uninstaller, the installer" \
    test "$(grep -c '^osslsigncode sign ' "$work/command-lines")" -eq 4
lacks_password() { ! grep -qF "$password" "$1"; }
check "the password is on no command line" lacks_password "$work/command-lines"
check "the password is in no output" lacks_password "$work/make-dist.log"
check "sha256sum -c accepts the signed files' SHA256SUMS" \
    bash -c "cd '$dist' && sha256sum --strict -c SHA256SUMS"

verify() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1"; }
signed_with_sha256() { verify "$1" | grep -q 'Message digest algorithm *: SHA256'; }
# A byte in the middle of the file: code in a saver, the packed files in the installer.
changed_byte_refused() {
    local copy="$work/changed.exe"
    cp "$1" "$copy"
    printf '\xA5' | dd of="$copy" bs=1 seek=$(($(stat -c %s "$1") / 2)) conv=notrunc 2>/dev/null
    ! verify "$copy" >"$work/changed.log" 2>&1 && grep -q 'message digest.*MISMATCH' "$work/changed.log"
}
# The signature is all that signing adds to a saver: without it, the bytes of the unsigned build.
unsigned_bytes() { # SIGNED UNSIGNED
    rm -f "$work/unsigned.scr" # osslsigncode overwrites no file
    osslsigncode remove-signature -in "$1" -out "$work/unsigned.scr" && cmp "$work/unsigned.scr" "$2"
}
for saver in x64:win64 x86:win32; do # dist folder:build preset
    check "${saver%:*}/Zephirol.scr: without its signature, the unsigned build" \
        unsigned_bytes "$dist/${saver%:*}/Zephirol.scr" "$root/build/${saver#*:}/host/Zephirol.scr"
done
for file in x64/Zephirol.scr x86/Zephirol.scr ZephirolSetup.exe; do
    check "$file: signature verifies" verify "$dist/$file"
    check "$file: signed with SHA-256" signed_with_sha256 "$dist/$file"
    check "$file: a changed byte is refused" changed_byte_refused "$dist/$file"
done

# The shipped installer is a 32-bit program, which cannot run here: the round trip builds the same
# script, signed the same way, as a 64-bit one around the signed 64-bit saver.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/win64/CMakeCache.txt")
SIGN_PFX="$work/cert.pfx" SIGN_PASSWORD_FILE="$work/password.txt" SIGNATURE_CA="$work/cert.pem" \
    "$root/installer/test-installer.sh" "$dist/x64/Zephirol.scr" "$work/round-trip" "$version"
check "signed installer: silent round trip under Wine" test $? -eq 0
checks_summary signing
