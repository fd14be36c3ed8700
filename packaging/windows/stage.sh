#!/usr/bin/env bash
# Lays out what a Windows user gets, for the zip and the installer alike: both programs, the
# readme as Notepad opens it on any Windows from XP on (UTF-8 with its byte-order mark, CR LF),
# and the licence, whose notice must travel with every copy.
# Usage: stage.sh BIN-DIR VERSION LICENSE STAGE-DIR
set -euo pipefail
bin=$1 version=$2 license=$3 stage=$4
rm -rf "$stage"
mkdir -p "$stage"
cp "$bin/vornex.exe" "$bin/vornexgen.exe" "$stage/"
{
  printf '\xEF\xBB\xBF'
  sed "s/@VERSION@/$version/; s/\$/\r/" "$(dirname "$0")/readme-zh.txt"
} >"$stage/readme-zh.txt"
sed 's/$/\r/' "$license" >"$stage/LICENSE.txt"
