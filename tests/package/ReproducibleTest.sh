#!/usr/bin/env bash
# What anyone can check: the same source built twice gives the same bytes. Two copies of the tree
# (what git has of it, changes included) in two folders, each built as the README says, in
# parallel: one with umask 022 in UTC, the other with umask 0002 in Shanghai's time zone on a
# clock 400 days ahead. Each artifact is compared byte for byte; a difference shows where.
# Usage: ReproducibleTest.sh SOURCE-TREE
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
tree=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v faketime >/dev/null || skip "faketime is missing: scripts/setup faketime installs it"

# copy DIR UMASK: the tree's files as a fresh clone has them, made under UMASK.
copy() {
  mkdir -p "$1"
  (umask "$2" && git -C "$tree" ls-files -z --cached --others --exclude-standard |
    (cd "$tree" && xargs -0 tar --no-recursion -cf - --) | tar -C "$1" -xf - --no-same-permissions -m)
}
# build DIR: every artifact, as its own script or preset makes it; the 64-bit Windows build's
# installer and zip are not shipped, but are made the same way.
build() {
  cd "$1" &&
    scripts/package &&
    scripts/build-windows &&
    cmake --preset windows-x64 >/dev/null &&
    cmake --build --preset windows-x64 --target vornex vornexgen installer
}
one="$work/one/vornex"
two="$work/the-second-clone/elsewhere/vornex"
copy "$one" 022
copy "$two" 0002
(umask 022 && export TZ=UTC && build "$one") >"$work/one.log" 2>&1 &
first=$!
# libfaketime shifts the times stat() reads as well, which no clock running ahead does.
(umask 0002 && export TZ=Asia/Shanghai NO_FAKE_STAT=1 && faketime -f +400d bash -c "$(declare -f build); build '$two'") \
  >"$work/two.log" 2>&1 &
second=$!
wait "$first"
status_one=$?
wait "$second"
status_two=$?
for run in one two; do
  status=status_$run
  if [ "${!status}" -ne 0 ]; then
    tail -n 30 "$work/$run.log"
  fi
  check "the $run build ends with 0: ${!status}" [ "${!status}" -eq 0 ]
done

# first_differences A B: where two files part, and what their listings show of it.
first_differences() {
  cmp "$1" "$2" | head -n 1
  cmp -l "$1" "$2" | head -n 8
  case $1 in
    *.deb) diff <(dpkg-deb -c "$1") <(dpkg-deb -c "$2") | head -n 20 ;;
    *.zip) diff <(unzip -Zl "$1") <(unzip -Zl "$2") | head -n 20 ;;
  esac
}
version=$(sed -n 's/^project(vornex VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")
arch=$(dpkg --print-architecture)
for artifact in "build/release/vornex_${version}_$arch.deb" \
  "build/windows/dist/vornex-$version-setup.exe" "build/windows/dist/vornex-$version-win32.zip" \
  build/windows/bin/vornex.exe build/windows/bin/vornexgen.exe \
  "build/windows-x64/dist/vornex-$version-setup.exe" "build/windows-x64/dist/vornex-$version-win64.zip" \
  build/windows-x64/bin/vornex.exe build/windows-x64/bin/vornexgen.exe; do
  if [ ! -f "$one/$artifact" ] || [ ! -f "$two/$artifact" ]; then
    fail "$artifact is made by both builds"
    continue
  fi
  if cmp -s "$one/$artifact" "$two/$artifact"; then
    pass
    echo "$(sha256sum <"$one/$artifact" | cut -d' ' -f1) $(sha256sum <"$two/$artifact" | cut -d' ' -f1) $artifact"
  else
    first_differences "$one/$artifact" "$two/$artifact"
    fail "$artifact is the same bytes from both builds"
  fi
done

finish
