#!/usr/bin/env bash
# vornex --recursive on a tree with much to tell, the real program under X on a small screen: the
# box after it fits the screen, its text area holds all of it to be selected and copied, and its
# OK is there to click. With VORNEX_SCREENSHOTS set to a folder, the screen is photographed there.
# Usage: LongSummaryOnX11Test.sh VORNEX
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
vornex=$(realpath "$1")

work=$(mktemp -d)
x_screen=800x480x24
. "$(dirname "$0")/../support/XSession.sh"
. "$(dirname "$0")/../support/LongSummary.sh"
export LC_ALL=zh_CN.UTF-8

long_tree "$work/tree"
(cd / && exec "$vornex" --recursive "$work/tree") >"$work/vornex.log" 2>&1 &
app=$!
if press_in_dialog Return 60 "$app"; then
  if check "the box that tells the tree's summary" focus_window '^vornex$' 60 "$app"; then
    check_summary_box qt "$app"
  else
    kill "$app" 2>/dev/null
  fi
else
  fail "the dialog did not come up: $(tail -n3 "$work/vornex.log" | tr '\n' ' ')"
  kill "$app" 2>/dev/null
fi
finish
