#!/usr/bin/env bash
# The real vornex in a real X server under a real window manager, driven from outside as a user
# would drive it: Enter writes the file and the process ends; Esc, the close box and Alt+F4 end it
# and write nothing. Usage: DialogOnX11Test.sh PATH-TO-VORNEX
set -uo pipefail
vornex=$(realpath "$1")

for tool in Xvfb openbox xdotool wmctrl; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup installs it)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh server on a free display, so no key or window is left over from anything else.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || { echo "openbox did not start"; exit 1; }

passed=0
failed=0
fail() {
  echo "FAIL: $1"
  failed=$((failed + 1))
}

# Starts vornex in directory $1 and waits until its dialog has the keyboard focus.
start_dialog() {
  (cd "$1" && exec "$vornex") >"$work/vornex.log" 2>&1 &
  app=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$app" --name 'CGM' | head -n1)
  [ -n "$window" ] || return 1
  for _ in $(seq 50); do
    xdotool windowactivate "$window" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits for vornex to end by itself.
ended() {
  for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || { wait "$app"; return 0; }
    sleep 0.1
  done
  kill "$app"
  return 1
}

drawings() {
  local dir="$work/$1"
  mkdir -p "$dir"
  printf 'drawing\r\n' >"$dir/A1.asc"
  echo "$dir"
}

# Enter: the file, byte for byte, and the process has ended.
dir=$(drawings enter)
if ! start_dialog "$dir"; then
  fail "Enter: the dialog did not come up"
else
  xdotool key Return
  if ! ended; then
    fail "Enter: vornex did not end"
  elif ! printf 'X: FY\r\nK: N "%s/A1.asc"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\nE : END\r\nE : **** END OF SESSION ****\r\n' "$dir" |
    cmp -s - "$dir/vornex.prg"; then
    fail "Enter: vornex.prg is not the expected file"
  else
    passed=$((passed + 1))
  fi
fi

# Each way of cancelling ends the process and writes nothing, not even a temporary file.
for way in Escape close-box alt+F4; do
  dir=$(drawings "$way")
  if ! start_dialog "$dir"; then
    fail "$way: the dialog did not come up"
    continue
  fi
  case "$way" in
    close-box) wmctrl -i -c "$window" ;;  # the window manager's close request
    *) xdotool key "$way" ;;
  esac
  if ! ended; then
    fail "$way: vornex did not end"
  elif [ "$(ls -A "$dir")" != "A1.asc" ]; then
    fail "$way: something was written: $(ls -A "$dir" | tr '\n' ' ')"
  else
    passed=$((passed + 1))
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
