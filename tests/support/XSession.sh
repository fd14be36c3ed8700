# Sourced by the tests that drive a program in a real X server: starts a fresh Xvfb on a free
# display and a window manager on it ($x_window_manager: openbox unless it names metacity), and
# stops both (and removes $work) when the test ends. Needs $work, a scratch directory of the
# test's own.

# A test (tests/support/Checks.sh sourced) skips where a tool is missing, outside CI.
x_window_manager=${x_window_manager:-openbox}
# The screen: $x_screen where the test sets it.
x_screen=${x_screen:-1024x768x24}
for tool in Xvfb "$x_window_manager" xdotool wmctrl; do
  command -v "$tool" >/dev/null && continue
  declare -F skip >/dev/null && skip "missing $tool (scripts/setup installs it)"
  echo "missing $tool (scripts/setup installs it)"
  exit 1
done

x_pids=()
x_cleanup() {
  for pid in "${x_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap x_cleanup EXIT

# A fresh server, so that no key or window is left over from anything else. Two servers started
# at once can pick the same display number, and one of them then goes away: where the window
# manager cannot reach the server, both are started again.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# A cache of the session's own, for Qt's and fontconfig's: nothing the user's desktop kept is used
# or changed.
export XDG_CACHE_HOME="$work/cache"
for x_attempt in 1 2 3; do
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "$x_screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  x_server=$!
  x_pids+=($x_server)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  case $x_window_manager in
    metacity) metacity --replace --sm-disable >"$work/wm.log" 2>&1 & ;;
    *) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
  esac
  x_wm=$!
  x_pids+=($x_wm)
  for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break 2; kill -0 "$x_wm" 2>/dev/null || break; sleep 0.1; done
  kill "$x_wm" "$x_server" 2>/dev/null
  wait "$x_wm" "$x_server" 2>/dev/null
done
wmctrl -m >/dev/null 2>&1 || { echo "$x_window_manager did not start"; cat "$work/wm.log"; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/XWindows.sh"

# Prints the path of program $1 as nobody can run it: its own, or where a folder above it is closed
# to others (a checkout under /root, or in a folder of mktemp's) a copy of it in $work, which the
# test gives to nobody before running it.
for_nobody() {
  if setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$1"; then
    printf '%s\n' "$1"
    return
  fi
  install -D -m 0755 "$1" "$work/nobody-bin/${1##*/}" && printf '%s\n' "$work/nobody-bin/${1##*/}"
}

# Makes $work/$1 holding one drawing, A1.asc, and prints its path.
drawings() {
  local dir="$work/$1"
  mkdir -p "$dir"
  printf 'drawing\r\n' >"$dir/A1.asc"
  echo "$dir"
}

# The shape of every dialog test: start the program in a fresh folder of drawings, press a key,
# and check what the folder holds afterwards.
#   start_press_expect LABEL KEY EXPECT [PATTERN] -- COMMAND...
# LABEL names the folder ($work/LABEL, holding A1.asc) and the messages; KEY is an xdotool key
# name, or close-box for the window manager's close request; EXPECT is "written", with a line of
# vornex.prg matching PATTERN (a grep pattern) and nothing else added, or "nothing", nothing
# written at all. The program's window is the dialog as press_in_dialog finds it, waited for
# $dialog_seconds (default 10), and taken only from its own process unless $dialog_any_pid is set
# (Wine's windows belong to Wine's processes). COMMAND runs in the folder; its output goes to
# $work/LABEL.log. Counts one check, passed or failed; sets $dir and $app.
start_press_expect() {
  local label=$1 key=$2 expect=$3 pattern="" owner=""
  shift 3
  if [ "$1" != -- ]; then
    pattern=$1
    shift
  fi
  shift  # --
  dir=$(drawings "$label")
  (cd "$dir" && exec "$@") >"$work/$label.log" 2>&1 &
  app=$!
  [ -n "${dialog_any_pid:-}" ] || owner=$app
  if ! press_in_dialog "$key" "${dialog_seconds:-10}" "$owner"; then
    fail "$label: the dialog did not come up"
    kill "$app" 2>/dev/null
    return
  fi
  local holds
  if ! ended "$app"; then
    fail "$label: the program did not end"
    return
  fi
  holds=$(ls -A "$dir" | tr '\n' ' ')
  case "$expect" in
    written)
      if ! grep -q -- "$pattern" "$dir/vornex.prg" 2>/dev/null; then
        fail "$label: vornex.prg was not written, or lacks $pattern"
      elif [ "$holds" != "A1.asc vornex.prg " ]; then
        fail "$label: the folder holds more: $holds"
      else
        pass
      fi
      ;;
    nothing)
      if [ "$holds" != "A1.asc " ]; then fail "$label: something was written: $holds"; else pass; fi
      ;;
  esac
}
