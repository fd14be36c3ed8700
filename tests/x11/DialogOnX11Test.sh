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


# Starts vornex in directory $1 and waits until its dialog has the keyboard focus.
start_dialog() {
  (cd "$1" && exec "$vornex") >"$work/vornex.log" 2>&1 &
  app=$!
  focus_window 'CGM' 10 "$app"
}

# Enter: the file, byte for byte, and the process has ended.
dir=$(drawings enter)
if ! start_dialog "$dir"; then
  fail "Enter: the dialog did not come up"
else
  xdotool key Return
  if ! ended "$app"; then
    fail "Enter: vornex did not end"
  elif ! printf 'X: FY\r\nK: N "%s/A1.asc"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\nE : END\r\nE : **** END OF SESSION ****\r\n' "$dir" |
    cmp -s - "$dir/vornex.prg"; then
    fail "Enter: vornex.prg is not the expected file"
  else
    pass
  fi
fi

# Each way of cancelling ends the process and writes nothing, not even a temporary file.
for way in Escape close-box alt+F4; do
  dir=$(drawings "$way")
  if ! start_dialog "$dir"; then
    fail "$way: the dialog did not come up"
    kill "$app" 2>/dev/null
    continue
  fi
  case "$way" in
    close-box) wmctrl -i -c "$window" ;;  # the window manager's close request
    *) xdotool key "$way" ;;
  esac
  if ! ended "$app"; then
    fail "$way: vornex did not end"
  elif [ "$(ls -A "$dir")" != "A1.asc" ]; then
    fail "$way: something was written: $(ls -A "$dir" | tr '\n' ' ')"
  else
    pass
  fi
done

# Started with standard error, or all three standard descriptors, closed and no runtime directory,
# Qt has a warning to give: it must not go into the connection to the X server, which would take
# the lowest free descriptor.
for closed in stderr all; do
  dir=$(drawings "closed-$closed")
  case "$closed" in
    stderr) (cd "$dir" && unset XDG_RUNTIME_DIR && exec "$vornex" 2>&-) & ;;
    all) (cd "$dir" && unset XDG_RUNTIME_DIR && exec "$vornex" <&- >&- 2>&-) & ;;
  esac
  app=$!
  if ! focus_window 'CGM' 10 "$app"; then
    fail "$closed closed: the dialog did not come up"
    kill "$app" 2>/dev/null
    continue
  fi
  xdotool key Return
  if ! ended "$app"; then
    fail "$closed closed: vornex did not end"
  elif ! grep -q "^K: N \"$dir/A1.asc\"" "$dir/vornex.prg"; then
    fail "$closed closed: vornex.prg was not written"
  else
    pass
  fi
done

finish
