#!/usr/bin/env bash
# Signs Windows programs in place with Authenticode, with the certificate the build is given:
#   VORNEX_SIGN_PKCS12     the code-signing certificate and its key, a PKCS#12 file (.pfx, .p12)
#   VORNEX_SIGN_PASSWORD   its password
#   VORNEX_SIGN_TIMESTAMP  an RFC 3161 time-stamping server's URL, optional: with it a signature
#                          stays valid after the certificate expires
# Without VORNEX_SIGN_PKCS12 it changes nothing. Usage: sign.sh FILE...
set -euo pipefail
[ -n "${VORNEX_SIGN_PKCS12:-}" ] || exit 0
[ -r "$VORNEX_SIGN_PKCS12" ] ||
  { echo "sign.sh: cannot read the certificate VORNEX_SIGN_PKCS12 names: $VORNEX_SIGN_PKCS12" >&2; exit 1; }
command -v osslsigncode >/dev/null ||
  { echo "sign.sh: osslsigncode is missing; scripts/setup osslsigncode installs it" >&2; exit 1; }

# The password reaches osslsigncode in a file only it and we can read, never on a command line,
# which every user's ps shows.
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
(umask 077 && printf '%s' "${VORNEX_SIGN_PASSWORD:-}" >"$private/password")
timestamp=()
[ -z "${VORNEX_SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$VORNEX_SIGN_TIMESTAMP")
for file in "$@"; do
  rm -f "$private/signed"
  if ! osslsigncode sign -pkcs12 "$VORNEX_SIGN_PKCS12" -readpass "$private/password" -h sha256 \
    -n vornex "${timestamp[@]}" -in "$file" -out "$private/signed" >"$private/log" 2>&1; then
    echo "sign.sh: could not sign $file:" >&2
    cat "$private/log" >&2
    exit 1
  fi
  # In place, keeping the file's time: the installer takes the staged files' times.
  touch -r "$file" "$private/signed"
  cat "$private/signed" >"$file"
  touch -r "$private/signed" "$file"
done
