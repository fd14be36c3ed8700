#!/usr/bin/env bash
# vornex.exe --recursive under Wine on a tree with much to tell, on a small screen: the box after
# it fits the screen, its text area holds all of it to be selected and copied, and its OK is there
# to click. With VORNEX_SCREENSHOTS set to a folder, the screen is photographed there.
# Usage: LongSummaryUnderWineTest.sh WINE VORNEX.EXE
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
wine=$1
exe=$(realpath "$2")
work=$(mktemp -d)
x_screen=800x480x24
. "$(dirname "$0")/../support/XSession.sh"
. "$(dirname "$0")/../support/LongSummary.sh"
export WINEDEBUG=-all LANG=zh_CN.UTF-8

long_tree "$work/tree"
(cd "$work/tree" && exec "$wine" "$exe" --recursive) >"$work/vornex.log" 2>&1 &
app=$!
# The windows are Wine's, not the process's.
if focus_window '^CGM转换文件生成程序$' 120; then
  xdotool key Return
  if check "the box that tells the tree's summary" focus_window '^vornex$' 120; then
    check_summary_box wine "$app"
  fi
else
  fail "the dialog did not come up: $(tail -n3 "$work/vornex.log" | tr '\n' ' ')"
fi
"$(dirname "$wine")/wineserver" -k 2>/dev/null
ended "$app" || fail "vornex.exe did not end once Wine was stopped"
finish
