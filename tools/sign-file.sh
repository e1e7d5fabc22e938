#!/usr/bin/env bash
# sign-file.sh FILE — signs the Windows program FILE in place: Authenticode with SHA-256, with the
# certificate and key in the PKCS#12 file $SIGN_PFX, whose password is in the file
# $SIGN_PASSWORD_FILE, and an RFC 3161 time stamp from $SIGN_TIMESTAMP_URL when that is set.
# The password never leaves its file: osslsigncode reads it there (-readpass), so it is on no
# command line (which every user of the machine can read in the process list), in no variable of
# this script and in no log.
set -euo pipefail
file=$1
: "${SIGN_PFX:?sign-file: SIGN_PFX names no certificate}"
: "${SIGN_PASSWORD_FILE:?sign-file: SIGN_PASSWORD_FILE names no password file}"
args=(sign -pkcs12 "$SIGN_PFX" -readpass "$SIGN_PASSWORD_FILE" -h sha256
    -n "The Zephirol Screen Saver")
[ -n "${SIGN_TIMESTAMP_URL:-}" ] && args+=(-ts "$SIGN_TIMESTAMP_URL")
signed="$file.signed"
rm -f "$signed" # osslsigncode overwrites no file
if ! osslsigncode "${args[@]}" -in "$file" -out "$signed" >/dev/null; then
    rm -f "$signed"
    echo "sign-file: could not sign $file" >&2
    exit 1
fi
chmod --reference="$file" "$signed"
mv "$signed" "$file"
