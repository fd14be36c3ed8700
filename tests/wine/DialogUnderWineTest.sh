#!/usr/bin/env bash
# vornex.exe under Wine in a real X server: Enter writes the file and the process ends; Esc ends
# it and writes nothing; from the Start menu it asks for the folder; F1, with no help file beside the program, shows its own help failure
# message, and the dialog stays open. Usage: DialogUnderWineTest.sh WINE VORNEX.EXE
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
wine=$1
exe=$(realpath "$2")
work=$(mktemp -d)
. "$(dirname "$0")/../support/XSession.sh"
export WINEDEBUG=-all LANG=zh_CN.UTF-8

title='CGM转换文件生成程序'

dialog_name=$title
dialog_seconds=60
dialog_any_pid=1  # the window is Wine's
start_press_expect enter Return written '^K: N "Z:.*\\A1.asc"' -- "$wine" "$exe"
start_press_expect escape Escape nothing -- "$wine" "$exe"

# A folder named on the command line, as Explorer or a shortcut passes it, from elsewhere: with a
# space, and with the trailing quote that cmd's quoting leaves for its last backslash.
dir=$(drawings "named folder")
windir=$(cd "$dir" && "$wine" cmd /c cd | tr -d '\r')
(cd / && exec "$wine" "$exe" "$windir\"") >"$work/named.log" 2>&1 &
app=$!
if focus_window "$title" 60; then
  xdotool key Return
  wait_for_file "$dir/vornex.prg"
  # In its short form, since I-Deas does not take the space.
  short=$("$wine" winepath -s "$windir" | tr -d '\r')
  check "vornex.exe on a named folder writes there: $(cat "$dir/vornex.prg")" \
    grep -qF "K: N \"$short\\A1.asc\"" "$dir/vornex.prg"
  ended "$app"
else
  fail "vornex.exe on a named folder: the dialog did not come up ($(cat "$work/named.log"))"
fi

# Started from the Start menu, in the install folder, it asks for the folder with the shell's
# chooser, which opens in the user's own folder. Cancel ends it and writes nothing; OK opens the
# dialog on the folder chosen.
chooser='^(选择文件夹|浏览文件夹)$'
from_start_menu() {
  start_dir=$(drawings "start menu $1")
  (cd "$start_dir" && exec "$wine" "$exe" --choose-folder) >"$work/chooser.log" 2>&1 &
  app=$!
  focus_window "$chooser" 60
}
if from_start_menu cancel; then
  xdotool key Escape
  check "Start menu: cancel in the folder chooser ends the program" ended "$app"
  check "with status 0" wait "$app"
  check "and writes nothing" [ "$(ls -A "$start_dir")" = A1.asc ]
else
  fail "Start menu: the folder chooser did not come up ($(cat "$work/chooser.log"))"
fi
profile=$("$wine" winepath -u "$("$wine" cmd /c echo %USERPROFILE% | tr -d '\r')" | tr -d '\r')
rm -f "$profile/vornex.prg"
if from_start_menu choose; then
  xdotool key Return
  if focus_window "$title" 60; then
    xdotool key Return
    wait_for_file "$profile/vornex.prg"
    check "Start menu: the dialog writes vornex.prg in the folder chosen" [ -s "$profile/vornex.prg" ]
    check "and not in the folder it was started in" [ "$(ls -A "$start_dir")" = A1.asc ]
    check "and ends" ended "$app"
  else
    fail "Start menu: no dialog after a folder was chosen ($(cat "$work/chooser.log"))"
  fi
  rm -f "$profile/vornex.prg"
else
  fail "Start menu: the folder chooser did not come up ($(cat "$work/chooser.log"))"
fi

# Drawings where no file may be written, as on a CD: the folder read-only in a mount namespace of
# Wine's own (its server opens the files, so it starts there too). The box offers another place,
# Yes opens the common save dialog, a path typed there takes the file, and the box after says
# where it is. The same where the folder holds an old vornex.prg made read-only, which may not be
# replaced either; there a place chosen first is read-only too (the drawings' own folder): a box
# tells it, and the save dialog comes back for another.
# read_only LABEL OLD FAILING: OLD is "old" for an old read-only vornex.prg; FAILING the name of a
# file in the drawings' folder to choose first, or "".
read_only() {
  local label=$1 old=$2 failing=$3 expected=A1.asc
  ro=$(drawings "$label")
  if [ "$old" = old ]; then
    printf 'old\r\n' >"$ro/vornex.prg"
    chmod 0444 "$ro/vornex.prg"  # Wine's read-only attribute
    expected="A1.asc vornex.prg"
  fi
  mkdir -p "$work/$label-saved"
  target=$("$wine" winepath -w "$work/$label-saved/batch.prg" | tr -d '\r')
  local choices=()
  [ -n "$failing" ] && choices+=("$("$wine" winepath -w "$ro/$failing" | tr -d '\r')")
  choices+=("$target")
  "$(dirname "$wine")/wineserver" -k 2>/dev/null
  "$(dirname "$wine")/wineserver" -w
  unshare -m --propagation private sh -c \
    'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && cd "$1" && exec "$2" "$3"' \
    sh "$ro" "$wine" "$exe" >"$work/$label.log" 2>&1 &
  app=$!
  if focus_window "$title" 60; then
    xdotool key Return
    check "$label: a box offers another place" focus_window '^vornex$' 60
    [ -n "${VORNEX_SCREENSHOTS:-}" ] && import -frame -window "$window" "$VORNEX_SCREENSHOTS/wine-$label-question.png"
    xdotool key Return
    local at
    for at in "${!choices[@]}"; do
      if ! focus_window '^(另存为|Save As)$' 60; then
        fail "$label: no save dialog came up (choice $((at + 1))): $(wmctrl -l | tr '\n' ';')"
        break
      fi
      [ -n "${VORNEX_SCREENSHOTS:-}" ] && import -frame -window "$window" "$VORNEX_SCREENSHOTS/wine-$label-save-dialog-$at.png"
      xdotool type --delay 20 "${choices[$at]}"
      xdotool key Return
      if [ "$at" -lt $((${#choices[@]} - 1)) ]; then
        check "$label: a box tells that ${choices[$at]} failed too" focus_window '^vornex$' 60
        [ -n "${VORNEX_SCREENSHOTS:-}" ] && import -frame -window "$window" "$VORNEX_SCREENSHOTS/wine-$label-failed.png"
        xdotool key Return
      else
        check "$label: the box after says where the file is" focus_window '^vornex$' 60
        [ -n "${VORNEX_SCREENSHOTS:-}" ] && import -frame -window "$window" "$VORNEX_SCREENSHOTS/wine-$label-saved.png"
        xdotool key Return
        # The folder's name has a space: in its short form, which I-Deas takes.
        short=$("$wine" winepath -s "$("$wine" winepath -w "$ro" | tr -d '\r')" | tr -d '\r')
        check "$label: the file is where it was saved: $(cat "$work/$label-saved/batch.prg")" \
          grep -qF "K: N \"$short\\A1.asc\"" "$work/$label-saved/batch.prg"
      fi
    done
    check "$label: the program ends" ended "$app"
    check "$label: nothing written there: $(ls -A "$ro" | tr '\n' ' ')" \
      [ "$(ls -A "$ro" | tr '\n' ' ')" = "$expected " ]
    if [ "$old" = old ]; then
      check "$label: the old file is as it was" [ "$(cat "$ro/vornex.prg")" = $'old\r' ]
    fi
  else
    fail "$label: the dialog did not come up ($(cat "$work/$label.log"))"
  fi
  # Its server, in that namespace, goes with it.
  "$(dirname "$wine")/wineserver" -k 2>/dev/null
  "$(dirname "$wine")/wineserver" -w
}
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
  read_only "read only" "" ""
  read_only "read only with old file" old other.prg
elif [ "${CI:-}" = true ]; then
  fail "read-only folder: needs root and unshare, to mount the folder read-only"
fi

start_dialog() {
  (cd "$1" && exec "$wine" "$exe") >"$work/vornex.log" 2>&1 &
  app=$!
  focus_window "$title" 60
}

dir=$(drawings help)
if ! start_dialog "$dir"; then
  fail "F1: the dialog did not come up"
else
  xdotool key F1
  # No vornex.HLP lies beside the program: its own failure message, captioned with its name, and
  # not the help engine asking where the file is.
  box=""
  for _ in $(seq 600); do
    box=$(xdotool search --onlyvisible --name '^vornex$' 2>/dev/null | head -n1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  if [ -z "$box" ]; then
    fail "F1: the program's own help failure message did not appear: $(wmctrl -l | tr '\n' ';')"
  elif ! kill -0 "$app" 2>/dev/null || [ -z "$(xdotool search --onlyvisible --name "$title")" ]; then
    fail "F1: the dialog did not stay open"
  elif [ "$(ls -A "$dir")" != "A1.asc" ]; then
    fail "F1: something was written"
  else
    pass
  fi
  [ -n "${VORNEX_SCREENSHOT:-}" ] && import -window root "$VORNEX_SCREENSHOT"
  "$(dirname "$wine")/wineserver" -k 2>/dev/null
  ended "$app" || fail "F1: vornex.exe did not end once Wine was stopped"
fi

finish
