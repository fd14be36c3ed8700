#!/usr/bin/env bash
# The real vornex in a real X server under a real window manager, driven from outside as a user
# would drive it: Enter writes the file and the process ends; Esc, the close box and Alt+F4 end it
# and write nothing. Usage: DialogOnX11Test.sh PATH-TO-VORNEX
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
vornex=$(realpath "$1")

work=$(mktemp -d)
. "$(dirname "$0")/../support/XSession.sh"
export LC_ALL=C.UTF-8

# Enter: the file, byte for byte, and the process has ended.
start_press_expect enter Return written '^K: N ' -- "$vornex"
check "Enter: vornex.prg is the expected file" cmp -s "$dir/vornex.prg" <(printf 'X: FY\r\nK: N "%s/A1.asc"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\nE : END\r\nE : **** END OF SESSION ****\r\n' "$dir")

# Each way of cancelling ends the process and writes nothing, not even a temporary file.
for way in Escape close-box alt+F4; do
  start_press_expect "$way" "$way" nothing -- "$vornex"
done

# Started with standard error, or all three standard descriptors, closed and no runtime directory,
# Qt has a warning to give: it must not go into the connection to the X server, which would take
# the lowest free descriptor.
start_press_expect closed-stderr Return written "^K: N \"$work/closed-stderr/A1.asc\"" -- \
  bash -c 'unset XDG_RUNTIME_DIR && exec "$0" 2>&-' "$vornex"
start_press_expect closed-all Return written "^K: N \"$work/closed-all/A1.asc\"" -- \
  bash -c 'unset XDG_RUNTIME_DIR && exec "$0" <&- >&- 2>&-' "$vornex"

finish
