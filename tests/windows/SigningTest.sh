#!/usr/bin/env bash
# The downloads signed with a certificate given to the build, here a throw-away self-signed one:
# the programs, the uninstaller and the installer carry Authenticode signatures that verify, in
# the zip as in the installer; the password shows nowhere in what the build says; the signed
# installer still installs silently in a fresh Wine prefix, where the uninstaller it writes is
# signed too, and still uninstalls. Without a certificate nothing is signed, and the downloads are
# the build's own bytes. Usage: SigningTest.sh WINE BUILD-DIR SOURCE-TREE (BUILD-DIR: a windows
# preset's build, with its dist/ made)
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
wine=$1
build=$(realpath "$2")
tree=$(realpath "$3")
wineserver="$(dirname "$wine")/wineserver"
work=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
for tool in osslsigncode openssl; do
  command -v "$tool" >/dev/null || skip "$tool is missing: scripts/setup $tool installs it"
done
version=$(sed -n 's/^project(vornex VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")

# dist WHERE: the downloads made from the build's programs, as the build makes them.
dist() {
  bash "$tree/packaging/windows/dist.sh" makensis x86-unicode "$tree/packaging/windows/vornex.nsi" \
    "$tree/src/res/vornex.ico" "$build/bin" "$version" "$tree" "$work/$1/stage" "$work/$1/dist" win32.zip
}
dist unsigned >"$work/unsigned.log" 2>&1
status=$?
check "without a certificate the downloads are made: $(tail -n 3 "$work/unsigned.log")" [ "$status" -eq 0 ]
for file in "vornex-$version-setup.exe" "vornex-$version-win32.zip"; do
  check "and $file is the build's own, byte for byte" cmp "$work/unsigned/dist/$file" "$build/dist/$file"
done
check "the installer is not signed" sh -c \
  "! osslsigncode verify -in '$work/unsigned/dist/vornex-$version-setup.exe' >/dev/null 2>&1"

# A password with a space, quotes and a dollar sign, which no shell may take apart.
password="it's a \"test\" \$PATH"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=vornex test signer" -addext extendedKeyUsage=codeSigning >"$work/openssl.log" 2>&1 &&
  printf '%s' "$password" >"$work/pass" &&
  openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signer.p12" \
    -passout "file:$work/pass" >>"$work/openssl.log" 2>&1
check "openssl makes the throw-away certificate: $(tail -n 2 "$work/openssl.log")" [ -s "$work/signer.p12" ]
rm -f "$work/pass"

# osslsigncode as the build calls it, through a stand-in that notes its arguments and the modes
# of the password's file and folder, then runs it.
mkdir -p "$work/shim"
cat >"$work/shim/osslsigncode" <<SHIM
#!/usr/bin/env bash
printf '%s\n' "\$@" >>"$work/arguments"
for ((i = 1; i < \$#; i++)); do
  if [ "\${!i}" = -readpass ]; then
    next=\$((i + 1))
    echo "\${!next} \$(stat -c %a "\${!next}") \$(stat -c %a "\$(dirname "\${!next}")")" >>"$work/password-files"
  fi
done
exec $(command -v osslsigncode) "\$@"
SHIM
chmod +x "$work/shim/osslsigncode"
PATH="$work/shim:$PATH" VORNEX_SIGN_PKCS12="$work/signer.p12" VORNEX_SIGN_PASSWORD="$password" \
  dist signed >"$work/signed.log" 2>&1
status=$?
check "osslsigncode signs four files: the two programs, the uninstaller, the installer ($(grep -c -- '^-readpass$' "$work/arguments"))" \
  [ "$(grep -c -- '^-readpass$' "$work/arguments")" -eq 4 ]
check "and never has the password on its command line, which ps shows" \
  sh -c "! grep -qF -- \"\$1\" '$work/arguments'" sh "$password"
while read -r file mode folder_mode; do
  check "it reads the password from a file only its owner reads ($mode), in a private folder ($folder_mode)" \
    [ "$mode" = 600 ] && [ "$folder_mode" = 700 ]
  check "which is gone afterwards" [ ! -e "$file" ]
done <"$work/password-files"
check "with it the downloads are made: $(tail -n 5 "$work/signed.log")" [ "$status" -eq 0 ]
check "and nothing the build says holds the password" sh -c "! grep -qF -- \"\$1\" '$work/signed.log'" sh "$password"
wrong="Wr0ng pass \$HOME"
VORNEX_SIGN_PKCS12="$work/signer.p12" VORNEX_SIGN_PASSWORD="$wrong" dist wrong >"$work/wrong.log" 2>&1
status=$?
check "a wrong password fails the build: status $status" [ "$status" -ne 0 ]
check "and says it could not sign: $(tail -n 2 "$work/wrong.log")" grep -q "could not sign" "$work/wrong.log"
check "without showing the password it was given" sh -c "! grep -qF -- \"\$1\" '$work/wrong.log'" sh "$wrong"

# verify LABEL FILE: an Authenticode signature by the test certificate, sound.
verify() {
  local status
  osslsigncode verify -CAfile "$work/cert.pem" -in "$2" >"$work/verify.log" 2>&1
  status=$?
  check "$1 is signed, and its signature verifies: $(grep -iE 'error|fail' "$work/verify.log" | head -n 2 | tr '\n' ' ')" \
    [ "$status" -eq 0 ]
  check "$1 is signed by the certificate given" grep -q "vornex test signer" "$work/verify.log"
}
setup="$work/signed/dist/vornex-$version-setup.exe"
verify "the installer" "$setup"
mkdir -p "$work/zip"
(cd "$work/zip" && unzip -q "$work/signed/dist/vornex-$version-win32.zip")
verify "vornex.exe in the zip" "$work/zip/vornex.exe"
verify "vornexgen.exe in the zip" "$work/zip/vornexgen.exe"
check "signed, they still import only what Windows XP has" \
  bash "$(dirname "$0")/ImportsTest.sh" i686-w64-mingw32-objdump "$(dirname "$0")/allowed-imports.txt" \
  "$work/zip/vornex.exe" "$work/zip/vornexgen.exe"

# Installed, silently, in a 32-bit Windows.
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all HOME="$work/home"
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
mkdir -p "$HOME"
"$wine" wineboot --init >"$work/boot.log" 2>&1
"$wineserver" -w
[ -d "$WINEPREFIX/drive_c" ] || { cat "$work/boot.log"; skip "Wine made no prefix"; }
"$wine" "$setup" /S /AllUsers
status=$?
"$wineserver" -w
check "the signed installer installs silently: exit code $status" [ "$status" -eq 0 ]
installed="$WINEPREFIX/drive_c/Program Files/vornex"
for file in vornex.exe vornexgen.exe uninstall.exe; do
  if [ -f "$installed/$file" ]; then
    verify "the installed $file" "$installed/$file"
  else
    fail "the install holds $file"
  fi
done
"$wine" "$installed/uninstall.exe" /S
status=$?
"$wineserver" -w
check "the signed uninstaller uninstalls silently: exit code $status" [ "$status" -eq 0 ]
check "and takes the programs' folder" [ ! -e "$installed" ]

finish
