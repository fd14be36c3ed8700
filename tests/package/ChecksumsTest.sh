#!/usr/bin/env bash
# A release folder checks itself: SHA256SUMS lists every other file in it once, sha256sum -c passes
# there, and a changed byte in any of them fails it, naming the file.
# Usage: ChecksumsTest.sh RELEASE-DIR
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
release=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sums="$release/SHA256SUMS"
check "the release has SHA256SUMS" [ -s "$sums" ]
listed=$(sed 's/^[0-9a-f]\{64\}  //' "$sums" | LC_ALL=C sort)
present=$(cd "$release" && ls -A | grep -vx SHA256SUMS | LC_ALL=C sort)
check "which lists every file beside it, once: $(echo $listed)" [ "$listed" = "$present" ]
check "each on a line of sha256sum's own form" \
  sh -c "! grep -qvE '^[0-9a-f]{64}  [^/]+\$' '$sums'"
(cd "$release" && sha256sum -c --strict SHA256SUMS >"$work/ok" 2>&1)
status=$?
check "sha256sum -c passes in the release folder: $(tr '\n' ' ' <"$work/ok")" [ "$status" -eq 0 ]

# Each file once with one byte changed, in the middle, in a copy of the folder.
while read -r file; do
  rm -rf "$work/copy"
  cp -a "$release" "$work/copy"
  size=$(stat -c %s "$work/copy/$file")
  offset=$((size / 2))
  byte=$(od -An -tu1 -j "$offset" -N1 "$work/copy/$file" | tr -d ' ')
  printf "\\$(printf '%03o' $(((byte + 1) % 256)))" |
    dd of="$work/copy/$file" bs=1 seek="$offset" conv=notrunc status=none
  (cd "$work/copy" && sha256sum -c SHA256SUMS >"$work/said" 2>&1)
  status=$?
  check "a changed byte in $file fails the check: status $status" [ "$status" -ne 0 ]
  check "and names it: $(grep -v ': OK$' "$work/said" | tr '\n' ' ')" grep -qxF "$file: FAILED" "$work/said"
done <<<"$present"

finish
