#!/usr/bin/env bash
# Each Windows executable carries its own resources, as Explorer's properties, the dialog
# manager and the loader read them: vornex.exe the dialog and the original's version block,
# vornexgen.exe a version block of its own and no dialog, and both an application manifest that
# XP SP3 still takes.
# Usage: ResourcesTest.sh WINDRES VERSION VORNEX.EXE VORNEXGEN.EXE
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
windres=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$windres" -J coff -i "$3" -O rc -o "$work/vornex.rc"
check "vornex.exe's resources read back" [ -s "$work/vornex.rc" ]
"$windres" -J coff -i "$4" -O rc -o "$work/vornexgen.rc"
check "vornexgen.exe's resources read back" [ -s "$work/vornexgen.rc" ]

check "vornex.exe holds the main dialog" grep -q '^102 DIALOGEX' "$work/vornex.rc"
check "and its version block names it" grep -q 'VALUE "InternalName", "vornex"$' "$work/vornex.rc"
check "vornexgen.exe holds no dialog" sh -c "! grep -q 'DIALOG' '$work/vornexgen.rc'"
check "its version block names vornexgen" grep -q 'VALUE "InternalName", "vornexgen"$' "$work/vornexgen.rc"
check "and its file" grep -q 'VALUE "OriginalFilename", "vornexgen.exe"$' "$work/vornexgen.rc"
check "with the project's version $version" grep -q "FILEVERSION ${version//./, }\$" "$work/vornexgen.rc"
check "and its messages' string table" grep -q '^STRINGTABLE' "$work/vornexgen.rc"

for exe in vornex vornexgen; do
  python3 "$(dirname "$0")/check-manifest.py" "$work/$exe.rc" "$exe" >"$work/$exe.manifest-checks"
  status=$?
  while IFS= read -r line; do
    case $line in
      ok:*) pass ;;
      *) fail "$exe.exe's manifest: ${line#FAIL: }" ;;
    esac
  done <"$work/$exe.manifest-checks"
  check "$exe.exe's manifest checks all ran and passed" [ "$status" -eq 0 ] && [ -s "$work/$exe.manifest-checks" ]
done

finish
