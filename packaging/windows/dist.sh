#!/usr/bin/env bash
# Makes what a Windows user downloads, the same bytes from every build of the same source:
#   vornex-VERSION-setup.exe  the installer, made by makensis from SETUP.NSI
#   vornex-VERSION-ZIPNAME    the programs for copying into a folder of drawings
# both holding the two programs, the readme as Notepad opens it on any Windows from XP on (UTF-8
# with its byte-order mark, CR LF) and the licence, whose notice must travel with every copy.
# They are laid out in STAGE-DIR first, which the installer's test builds take too. Where the
# build is given a certificate (see sign.sh), the programs, the uninstaller and the installer are
# signed. Usage: dist.sh MAKENSIS TARGET SETUP.NSI ICON BIN-DIR VERSION SOURCE-DIR STAGE-DIR
#        DIST-DIR ZIPNAME
set -euo pipefail
makensis=$1 target=$2 nsi=$3 icon=$4 bin=$5 version=$6 source=$7 stage=$8 dist=$9 zipname=${10}
here=$(dirname "$(realpath "$0")")
epoch=$(bash "$source/scripts/source-date-epoch")
# makensis runs the signing commands from a folder of its own.
[ -z "${VORNEX_SIGN_PKCS12:-}" ] || VORNEX_SIGN_PKCS12=$(realpath "$VORNEX_SIGN_PKCS12")

rm -rf "$stage"
mkdir -p "$stage" "$dist"
cp "$bin/vornex.exe" "$bin/vornexgen.exe" "$stage/"
bash "$here/sign.sh" "$stage/vornex.exe" "$stage/vornexgen.exe"
{
  printf '\xEF\xBB\xBF'
  sed "s/@VERSION@/$version/; s/\$/\r/" "$here/readme-zh.txt"
} >"$stage/readme-zh.txt"
sed 's/$/\r/' "$source/LICENSE" >"$stage/LICENSE.txt"
# The installer keeps each file's time, and the zip its time and mode: the source's, not the
# build's, whatever the umask.
chmod 0644 "$stage"/*
touch -d "@$epoch" "$stage"/*

setup="$dist/vornex-$version-setup.exe"
signing=()
[ -z "${VORNEX_SIGN_PKCS12:-}" ] || signing=("-DSIGN=$here/sign.sh")
"$makensis" -V2 -INPUTCHARSET UTF8 "-DVERSION=$version" "-DTARGET=$target" "-DSTAGE=$stage" \
  "-DICON=$icon" "-DOUTFILE=$setup" "${signing[@]}" "$nsi"

# The readme under its name in GBK, the code page a Chinese Windows reads names in a zip with
# (XP's compressed folders know no other). -X leaves out Unix owners and times of day; a zip's
# times are the local time of who made it, so in UTC here, the same everywhere.
zipping=$(mktemp -d)
trap 'rm -rf "$zipping"' EXIT
readme=$(printf '使用说明.txt' | iconv -f UTF-8 -t GBK)
cp -p "$stage/vornex.exe" "$stage/vornexgen.exe" "$stage/LICENSE.txt" "$zipping/"
cp -p "$stage/readme-zh.txt" "$zipping/$readme"
zip="vornex-$version-$zipname"
rm -f "$dist/$zip"
(cd "$zipping" && TZ=UTC LC_ALL=C zip -q -X -D "$zip" vornex.exe vornexgen.exe "$readme" LICENSE.txt)
mv "$zipping/$zip" "$dist/"
