#!/usr/bin/env bash
# Runs a whole GoogleTest executable in one start (under an emulator every start costs seconds)
# and tells CTest what it ran: failed if any test failed, skipped (77, SKIP_RETURN_CODE) if any
# was skipped and none failed, passed otherwise. GoogleTest alone exits 0 for a skip.
# Usage: RunWholeSuite.sh [EMULATOR...] EXECUTABLE
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"
grep -q '^\[  PASSED  \] [0-9]* test' "$log" || { echo "no GoogleTest summary in the output"; exit 1; }
if grep -q '^\[  SKIPPED \]' "$log"; then
  # GoogleTest's summary says how many: "[  SKIPPED ] N tests, listed below:".
  count=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p' "$log")
  echo "skipped: ${count:-some} of the tests above"
  exit 77
fi
exit 0
