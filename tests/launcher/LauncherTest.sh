#!/usr/bin/env bash
# vornex-open-folder runs the vornex that was installed beside it, in the folder it is given, and
# nothing that lies near that folder: also where /proc is missing, and with its standard
# descriptors closed. Usage: LauncherTest.sh PATH-TO-VORNEX-OPEN-FOLDER
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
launcher=$(realpath "$1")
unshare -m true 2>/dev/null || skip "cannot hide /proc here: unshare -m needs root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT


# The install layout, with a stand-in for vornex that says who it is, where it runs and which of
# its standard descriptors are open.
prefix="$work/prefix"
mkdir -p "$prefix/bin" "$prefix/libexec/vornex"
cp "$launcher" "$prefix/libexec/vornex/vornex-open-folder"
stand_in() {  # stand_in PATH NAME
  mkdir -p "$(dirname "$1")"
  printf '#!/bin/sh\nfds=""\nfor fd in 0 1 2; do { true <&$fd; } 2>/dev/null && fds="$fds$fd"; done\necho "%s $(pwd) $fds" >"%s/ran"\n' \
    "$2" "$work" >"$1"
  chmod +x "$1"
}
stand_in "$prefix/bin/vornex" installed
# A folder of drawings with a program planted where a path relative to the folder would reach.
folder="$work/share/a/b"
mkdir -p "$folder"
stand_in "$work/share/bin/vornex" planted
stand_in "$work/share/a/bin/vornex" planted

ran() { cat "$work/ran" 2>/dev/null; rm -f "$work/ran"; }

# The build tree is laid out as the install: there, too, the launcher finds vornex, and goes on to
# the folder.
"$launcher" "$work/missing" 2>"$work/err"
check "from the build tree, it finds vornex: $(cat "$work/err")" \
  grep -q "cannot open the folder '$work/missing'" "$work/err"

"$prefix/libexec/vornex/vornex-open-folder" "$folder"
check "started in the folder, it runs the installed vornex there" [ "$(ran)" = "installed $folder 012" ]

"$prefix/libexec/vornex/vornex-open-folder" "$folder" <&- >&- 2>&-
check "with its descriptors closed, vornex still gets all three" [ "$(ran)" = "installed $folder 012" ]

# Without /proc: a private mount namespace with an empty file system over it.
without_proc() { unshare -m sh -c 'mount -t tmpfs none /proc && exec "$@"' sh "$@"; }

without_proc "$prefix/libexec/vornex/vornex-open-folder" "$folder" 2>"$work/err"
check "without /proc, by its full path: the installed vornex $(cat "$work/err")" \
  [ "$(ran)" = "installed $folder 012" ]
(cd "$prefix/libexec" && without_proc ./vornex/vornex-open-folder "$folder") 2>"$work/err"
check "without /proc, by a relative path: the installed vornex $(cat "$work/err")" \
  [ "$(ran)" = "installed $folder 012" ]
PATH="$prefix/libexec/vornex:$PATH" without_proc vornex-open-folder "$folder" 2>"$work/err"
status=$?
check "without /proc, by name alone: a failure" [ "$status" -eq 1 ]
check "that says why: $(cat "$work/err")" grep -q "cannot tell where the launcher lies" "$work/err"
check "and runs nothing" [ -z "$(ran)" ]

finish
