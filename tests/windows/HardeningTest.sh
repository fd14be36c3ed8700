#!/usr/bin/env bash
# The Windows programs are hardened as far as Windows XP allows: ASLR (relocatable, with their
# relocations kept) and DEP, high-entropy ASLR where they are 64-bit, and the stack protector,
# whose report is linked in. Usage: HardeningTest.sh OBJDUMP EXE...
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
objdump=$1
shift

for exe in "$@"; do
  name=$(basename "$exe")
  headers=$("$objdump" -p -h "$exe")
  check "$name asks for ASLR (DYNAMIC_BASE)" grep -qw DYNAMIC_BASE <<<"$headers"
  check "$name keeps its relocations, without which Windows cannot move it" grep -qw '\.reloc' <<<"$headers"
  check "$name asks for DEP (NX_COMPAT)" grep -qw NX_COMPAT <<<"$headers"
  if grep -q 'file format pei-x86-64' <<<"$headers"; then
    check "$name, 64-bit, asks for high-entropy ASLR" grep -qw HIGH_ENTROPY_VA <<<"$headers"
  fi
  # libssp's report, which only a program built with the stack protector carries.
  check "$name is built with the stack protector" grep -qaF 'stack smashing detected' "$exe"
done

finish
