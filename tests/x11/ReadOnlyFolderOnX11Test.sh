#!/usr/bin/env bash
# vornex on drawings where no file may be written, as on a CD: the folder is a read-only bind
# mount, in a mount namespace of the program's own. Enter in the dialog brings the box that says
# so and offers another place; Yes opens Qt's save dialog, where a path is typed and accepted, and
# the box after says where the file went; No, or Cancel in the save dialog, writes nothing. The
# same as a user who may write neither the folder nor the old vornex.prg it holds. A place chosen
# that fails too is told in a box, and the save dialog comes back for another.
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
nobody_vornex=$(for_nobody "$vornex") || exit 1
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
        vornex | "$dialog_title" | "") ;;
        *) focus_window "^$(xdotool getwindowname "$candidate")\$" 60 "$1" && return 0 ;;
      esac
    done
    sleep 0.1
  done
  return 1
}

# run LABEL HOW ANSWER SAVE...: the folder $work/LABEL holding A1.asc, where no file may be
# written: HOW is "mount", the folder a read-only mount; or "nobody", a folder of root's that
# holds an old vornex.prg of root's too, and the program run as nobody, who may replace neither.
# ANSWER is the key for the box (Return, Yes; Escape, No); each SAVE is a path to type in the save
# dialog, each but the last one that fails and is told in a box before the save dialog comes
# back; "" for Escape there.
run() {
  local label=$1 how=$2 answer=$3 dir="$work/$1" out="$work/$1-out"
  shift 3
  local saves=("$@") save="" runas=() expected=A1.asc
  [ $# -gt 0 ] && save=${saves[$#-1]}
  mkdir -p "$dir" "$out"
  printf 'drawing\r\n' >"$dir/A1.asc"
  if [ "$how" = nobody ]; then
    printf 'old\r\n' >"$dir/vornex.prg"
    chmod 0644 "$dir/vornex.prg"
    expected="A1.asc vornex.prg"
    chown nobody "$work" "$work/runtime" "$out"
    runas=(setpriv --reuid=nobody --regid=nogroup --clear-groups env "HOME=$HOME" "XAUTHORITY=")
    (cd "$dir" && exec "${runas[@]}" "$nobody_vornex") >"$work/$label.log" 2>&1 &
  else
    # The program's own mount namespace: the folder is read-only for it and nobody else.
    unshare -m --propagation private sh -c \
      'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && cd "$1" && exec "$2"' \
      sh "$dir" "$vornex" >"$work/$label.log" 2>&1 &
  fi
  local app=$!
  if ! press_in_dialog Return 60 "$app"; then
    fail "$label: the dialog did not come up: $(tail -n3 "$work/$label.log" | tr '\n' ' ')"
    kill "$app" 2>/dev/null
    [ "$how" = nobody ] && chown root "$work" "$work/runtime"
    return
  fi
  check "$label: a box says the file cannot go there and offers another place" \
    focus_window '^vornex$' 60 "$app"
  photograph "$label-question"
  xdotool key "$answer"
  if [ "$answer" = Return ]; then
    local at
    for at in "${!saves[@]}"; do
      if ! focus_other_window "$app"; then
        fail "$label: no save dialog came up (choice $((at + 1)))"
        break
      fi
      pass
      photograph "$label-save-dialog-$at"
      if [ -z "${saves[$at]}" ]; then
        xdotool key Escape
        break
      fi
      xdotool key ctrl+a
      xdotool type --delay 20 "${saves[$at]}"
      xdotool key Return
      if [ "$at" -lt $(($# - 1)) ]; then
        check "$label: a box tells that ${saves[$at]} failed too" focus_window '^vornex$' 60 "$app"
        photograph "$label-failed-$at"
        xdotool key Return
        check "$label: nothing was written at ${saves[$at]}" [ ! -e "${saves[$at]}" ]
      else
        check "$label: the box after says where the file is" focus_window '^vornex$' 60 "$app"
        photograph "$label-saved"
        xdotool key Return
      fi
    done
  fi
  check "$label: the program ends" ended "$app"
  [ "$how" = nobody ] && chown root "$work" "$work/runtime"
  check "$label: the drawings' folder is as it was: $(ls -A "$dir" | tr '\n' ' ')" \
    [ "$(ls -A "$dir" | tr '\n' ' ')" = "$expected " ]
  if [ "$how" = nobody ]; then
    check "$label: the old file is as it was" [ "$(cat "$dir/vornex.prg")" = $'old\r' ]
  fi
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

run saved mount Return "$work/saved-out/batch.prg"
run cancelled mount Return ""
run declined mount Escape
# A place chosen that is read-only too (the drawings' own folder), then a good one.
run again mount Return "$work/again/other.prg" "$work/again-out/batch.prg"
# As a user who may write neither the folder nor its old file; a chosen folder of root's fails
# the same way, then a place of the user's own takes the file.
mkdir -p "$work/locked"
run protected nobody Return "$work/protected-out/batch.prg"
run protected-again nobody Return "$work/locked/batch.prg" "$work/protected-again-out/batch.prg"
run protected-cancelled nobody Return "$work/locked/batch.prg" ""
finish
