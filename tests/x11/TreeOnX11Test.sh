#!/usr/bin/env bash
# vornex --recursive on a tree, the real program under X: Enter writes one file for the folder
# and every folder below it, and one box says what it holds. Then on a walk slowed down as on a
# share far away: the progress window comes up, and its Cancel (the button, or Esc) stops the
# walk, leaving the old file as it was and nothing beside it.
# With VORNEX_SCREENSHOTS set to a folder, each window is photographed there (ImageMagick's
# import). Usage: TreeOnX11Test.sh VORNEX SLOWLISTING
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
vornex=$(realpath "$1")
slow=$(realpath "$2")

work=$(mktemp -d)
. "$(dirname "$0")/../support/XSession.sh"
export LC_ALL=zh_CN.UTF-8

photograph() {  # photograph NAME: the window $window, where screenshots are asked for
  [ -n "${VORNEX_SCREENSHOTS:-}" ] && command -v import >/dev/null || return 0
  sleep 0.5  # let it paint
  import -frame -window "$window" "$VORNEX_SCREENSHOTS/$1.png"
}

# The tree: a drawing of its own, one in a subfolder whose name holds Chinese and a space, and
# one of the same name in another.
tree="$work/tree"
mkdir -p "$tree/子 sub" "$tree/other"
for drawing in A1.asc "子 sub/B1.asc" other/A1.asc; do printf 'drawing\r\n' >"$tree/$drawing"; done
(cd / && exec "$vornex" --recursive "$tree") >"$work/tree.log" 2>&1 &
app=$!
if press_in_dialog Return 60 "$app"; then
  check "the box that says what the tree's file holds" focus_window '^vornex$' 60 "$app"
  photograph tree-written
  xdotool key Return
  check "the program ends" ended "$app"
  paths=$(sed -n 's/^K: N "\(.*\)"\r$/\1/p' "$tree/vornex.prg")
  check "the folder's own drawing first: $(head -n1 <<<"$paths")" [ "$(head -n1 <<<"$paths")" = "$tree/A1.asc" ]
  check "then each subfolder's: $(tr '\n' ' ' <<<"$paths")" \
    [ "$(sort <<<"$paths")" = "$(printf '%s\n' "$tree/A1.asc" "$tree/other/A1.asc" "$tree/子 sub/B1.asc" | sort)" ]
else
  fail "the dialog did not come up: $(tail -n3 "$work/tree.log" | tr '\n' ' ')"
  kill "$app" 2>/dev/null
fi

# cancel LABEL KEY: a slow walk of 40 folders, stopped with KEY in the progress window.
cancel() {
  local label=$1 key=$2 dir="$work/$1"
  local i
  for i in $(seq 40); do
    mkdir -p "$dir/f$i"
    printf 'drawing\r\n' >"$dir/f$i/A$i.asc"
  done
  printf 'old' >"$dir/vornex.prg"
  local before
  before=$(ls -A "$dir")
  # A sanitized build wants its runtime first among the libraries; the preloaded one comes first.
  (cd / && LD_PRELOAD="$slow" VORNEX_SLOW_LISTING=150 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    exec "$vornex" --recursive "$dir") \
    >"$work/$label.log" 2>&1 &
  local app=$!
  if ! press_in_dialog Return 60 "$app"; then
    fail "$label: the dialog did not come up: $(tail -n3 "$work/$label.log" | tr '\n' ' ')"
    kill "$app" 2>/dev/null
    return
  fi
  # The walk takes seconds: the first window of that name is the progress window.
  if check "$label: the progress window comes up" focus_window '^vornex$' 60 "$app"; then
    photograph "$label-progress"
    xdotool key "$key"
  fi
  check "$label: the program ends, at once" ended "$app" 10
  check "$label: the old file stays as it was" [ "$(cat "$dir/vornex.prg")" = old ]
  check "$label: and nothing is left beside it: $(ls -A "$dir" | tr '\n' ' ')" [ "$(ls -A "$dir")" = "$before" ]
}
cancel button Return
cancel escape Escape
finish
