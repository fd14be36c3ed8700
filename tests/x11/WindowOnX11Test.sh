#!/usr/bin/env bash
# The dialog's window as window managers see it: its X class is the desktop entry's id, so that
# the desktop shows the entry's name and icon for it; it asks for a title and a close button
# only, and for one size. Under Metacity, which honours those hints, it can be neither minimised
# nor maximised; under Openbox, which by its own rule keeps every window minimisable, it cannot
# be maximised. Usage: WindowOnX11Test.sh PATH-TO-VORNEX APP-ID WINDOW-MANAGER
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
vornex=$(realpath "$1")
app_id=$2
x_window_manager=$3
command -v xprop >/dev/null || skip "missing xprop (scripts/setup installs it)"

work=$(mktemp -d)
. "$(dirname "$0")/../support/XSession.sh"
export LC_ALL=C.UTF-8

dir=$(drawings folder)
"$vornex" "$dir" >"$work/vornex.log" 2>&1 &
app=$!
if ! focus_window "$dialog_pattern" 10 "$app"; then
  fail "the dialog did not come up ($(cat "$work/vornex.log"))"
  finish
  exit
fi
check "its X class and instance are the entry's id: $(xprop -id "$window" WM_CLASS)" \
  [ "$(xprop -id "$window" WM_CLASS)" = "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ]
# _MOTIF_WM_HINTS: flags, functions, decorations. Functions: 1 all, 8 minimise, 16 maximise.
# Decorations: 1 all, 8 title, 32 minimise button, 64 maximise button. Qt leaves resizing to the
# size hints below.
read -r flags functions decorations _ < <(xprop -id "$window" _MOTIF_WM_HINTS |
  sed 's/.*= //; s/,//g')
check "it asks for its functions and decorations by hint ($flags)" [ $((flags & 3)) -eq 3 ]
check "no minimise or maximise among its functions ($functions)" \
  [ $((functions & (1 | 8 | 16))) -eq 0 ]
check "a title, no minimise or maximise button ($decorations)" \
  [ $((decorations & (1 | 32 | 64))) -eq 0 ] && [ $((decorations & 8)) -ne 0 ]
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
minimum=$(sed -n 's/.*minimum size: //p' <<<"$hints")
maximum=$(sed -n 's/.*maximum size: //p' <<<"$hints")
check "one size, the least and the most ($minimum, $maximum)" [ -n "$minimum" ] && [ "$minimum" = "$maximum" ]
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
lacks() { [[ $actions == *_NET_WM_ACTION_CLOSE* && $actions != *"$1"* ]]; }
check "$x_window_manager offers closing, and no maximise: $actions" lacks MAXIMIZE
if [ "$x_window_manager" = metacity ]; then
  check "$x_window_manager offers no minimise" lacks MINIMIZE
fi
xdotool key Escape
check "Esc still ends it" ended "$app"

finish
