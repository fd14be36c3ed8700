#!/usr/bin/env bash
# vornex on drawings where no file may be written, as on a CD: the folder is a read-only bind
# mount, in a mount namespace of the program's own. Enter in the dialog brings the box that says
# so and offers another place; Yes opens Qt's save dialog, where a path is typed and accepted, and
# the box after says where the file went; No, or Cancel in the save dialog, writes nothing.
# With VORNEX_SCREENSHOTS set to a folder, each window is photographed there (ImageMagick's
# import). Usage: ReadOnlyFolderOnX11Test.sh VORNEX
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
vornex=$(realpath "$1")
command -v unshare >/dev/null || skip "missing unshare (util-linux)"
[ "$(id -u)" -eq 0 ] || skip "needs root: it mounts the drawings' folder read-only"

work=$(mktemp -d)
. "$(dirname "$0")/../support/XSession.sh"
export LC_ALL=zh_CN.UTF-8
export HOME="$work/home"
mkdir -p "$HOME/Documents"

photograph() {  # photograph NAME: the window $window, where screenshots are asked for
  [ -n "${VORNEX_SCREENSHOTS:-}" ] && command -v import >/dev/null || return 0
  sleep 0.5  # let it paint
  import -frame -window "$window" "$VORNEX_SCREENSHOTS/$1.png"
}

# Waits up to a minute for a visible window of process $1 that is neither the dialog nor a
# message box (Qt's save dialog), gives it the focus and sets $window.
focus_other_window() {
  local candidate
  for _ in $(seq 600); do
    for candidate in $(xdotool search --all --onlyvisible --pid "$1" --name '.' 2>/dev/null); do
      case "$(xdotool getwindowname "$candidate" 2>/dev/null)" in
        vornex | CGM转换文件生成程序 | "") ;;
        *) focus_window "^$(xdotool getwindowname "$candidate")\$" 60 "$1" && return 0 ;;
      esac
    done
    sleep 0.1
  done
  return 1
}

# run LABEL ANSWER SAVE: the folder $work/LABEL, read-only, holding A1.asc; ANSWER is the key
# for the box (Return, Yes; Escape, No); SAVE is a path to type in the save dialog, or "" for
# Escape there.
run() {
  local label=$1 answer=$2 save=$3 dir="$work/$1" out="$work/$1-out"
  mkdir -p "$dir" "$out"
  printf 'drawing\r\n' >"$dir/A1.asc"
  # The program's own mount namespace: the folder is read-only for it and nobody else.
  unshare -m --propagation private sh -c \
    'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && cd "$1" && exec "$2"' \
    sh "$dir" "$vornex" >"$work/$label.log" 2>&1 &
  local app=$!
  if ! focus_window '^CGM转换文件生成程序$' 60 "$app"; then
    fail "$label: the dialog did not come up: $(tail -n3 "$work/$label.log" | tr '\n' ' ')"
    kill "$app" 2>/dev/null
    return
  fi
  xdotool key Return
  check "$label: a box says the folder cannot be written and offers another place" \
    focus_window '^vornex$' 60 "$app"
  photograph "$label-question"
  xdotool key "$answer"
  if [ "$answer" = Return ]; then
    if focus_other_window "$app"; then
      pass
      photograph "$label-save-dialog"
      if [ -n "$save" ]; then
        xdotool key ctrl+a
        xdotool type --delay 20 "$save"
        xdotool key Return
        check "$label: the box after says where the file is" focus_window '^vornex$' 60 "$app"
        photograph "$label-saved"
        xdotool key Return
      else
        xdotool key Escape
      fi
    else
      fail "$label: no save dialog came up"
    fi
  fi
  check "$label: the program ends" ended "$app"
  check "$label: the drawings' folder is as it was: $(ls -A "$dir" | tr '\n' ' ')" \
    [ "$(ls -A "$dir")" = A1.asc ]
  if [ -n "$save" ]; then
    check "$label: the file is where it was saved, naming the drawing where it is" \
      grep -qF "K: N \"$dir/A1.asc\"" "$save"
    check "$label: and nothing else there: $(ls -A "$out" | tr '\n' ' ')" \
      [ "$(ls -A "$out")" = "$(basename "$save")" ]
    check "$label: nothing of the choice is kept: $(find "$HOME" -mindepth 1 -type f)" \
      [ -z "$(find "$HOME" -mindepth 1 -type f)" ]
  else
    check "$label: nothing is written anywhere: $(find "$out" "$HOME" -mindepth 1 -type f)" \
      [ -z "$(find "$out" "$HOME" -mindepth 1 -type f)" ]
  fi
}

run saved Return "$work/saved-out/batch.prg"
run cancelled Return ""
run declined Escape ""
finish
