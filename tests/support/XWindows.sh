# Sourced by the tests that drive windows on an X server already running ($DISPLAY): waits for a
# window, its program's end or its file, without pixel positions. tests/support/XSession.sh
# sources it with the server it starts.

# Waits up to $2 seconds (default 10) for a visible window named $1, of process $3 where given (so
# that a window left over from an earlier step is never taken), and gives it the keyboard focus;
# sets $window. The window manager names a window active before its program has taken the
# input focus (Wine, slowed by emulation, seconds later): a key sent in between goes to the
# window manager and is lost, so both are waited for.
focus_window() {
  local seconds=${2:-10} owner=()
  [ -n "${3:-}" ] && owner=(--pid "$3")
  window=""
  for _ in $(seq $((seconds * 10))); do
    window=$(xdotool search --all --onlyvisible "${owner[@]}" --name "$1" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || return 1
  for _ in $(seq $((seconds * 10))); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] || xdotool windowactivate "$window" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] &&
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && return 0
    sleep 0.1
  done
  return 1
}

# The main dialog's title, and the pattern for focus_window that takes that window alone (not a
# box of vornex's, which is titled "vornex").
dialog_title='CGM转换文件生成程序'
dialog_pattern="^$dialog_title\$"

# Waits up to $2 seconds (default 60) for the main dialog, of process $3 where given, gives it the
# focus and presses $1: an xdotool key name, or close-box for the window manager's close request.
# The dialog is the window named $dialog_name where the test sets it (Wine's), else
# $dialog_pattern; sets $window. False, with nothing pressed, if the dialog did not come up.
press_in_dialog() {
  focus_window "${dialog_name:-$dialog_pattern}" "${2:-60}" "${3:-}" || return 1
  case "$1" in
    close-box) wmctrl -i -c "$window" ;;
    *) xdotool key "$1" ;;
  esac
}

# Waits up to $2 seconds (default 60: a program's end under emulation) for process $1 to end by
# itself; kills it if it does not.
ended() {
  for _ in $(seq $((${2:-60} * 10))); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return 0; }
    sleep 0.1
  done
  kill "$1"
  return 1
}

# Waits up to $2 seconds (default 60) for file $1 to be there and not empty.
wait_for_file() {
  for _ in $(seq $((${2:-60} * 10))); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
