#!/usr/bin/env bash
# The 32-bit Windows executables start on Windows XP SP3: they import nothing outside the list of
# functions checked against XP, and their headers ask for no Windows newer than XP (5.1).
# Usage: ImportsTest.sh OBJDUMP ALLOWED-IMPORTS EXE...
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
objdump=$1
allowed=$2
shift 2


# The imports of $1 as DLL!function, one a line, from objdump's import tables.
imports() {
  "$objdump" -p "$1" | awk -F'\t' '
    /^\tDLL Name:/ { split($2, part, ": "); dll = part[2]; next }
    /^$/ { dll = "" }
    dll != "" && $2 ~ /^[0-9a-f]+$/ { n = split($3, field, " "); print dll "!" field[n] }'
}

# Header field $2 of $1, as major.minor.
version() {
  "$objdump" -p "$1" | awk -v field="$2" '
    $1 == "Major" field "Version" { major = $2 } $1 == "Minor" field "Version" { minor = $2 }
    END { print major "." minor }'
}

for exe in "$@"; do
  name=$(basename "$exe")
  header=$("$objdump" -f "$exe")
  check "$name is a 32-bit Windows program" grep -q 'file format pei-i386' <<<"$header"
  list=$(imports "$exe")
  check "$name imports something at all" [ -n "$list" ]
  unlisted=$(grep -vxF -f <(grep -v '^#' "$allowed") <<<"$list")
  check "$name imports only what Windows XP has; not listed: $(echo $unlisted)" [ -z "$unlisted" ]
  for field in OSystem Subsystem; do
    wanted=$(version "$exe" "$field")
    check "$name asks for Windows $wanted at most 5.1 ($field)" \
      awk -v v="$wanted" 'BEGIN { split(v, p, "."); exit !(p[1] < 5 || (p[1] == 5 && p[2] <= 1)) }'
  done
done

finish
