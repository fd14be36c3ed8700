#!/usr/bin/env bash
# What a screen reader reads of the dialog, through the desktop's own accessibility bus (at-spi2),
# as Orca would: the dialog by its title, the button by its text, each static text as a label by
# its whole text. Usage: ScreenReaderTest.sh PATH-TO-VORNEX
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
vornex=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
if [ -z "${VORNEX_IN_SESSION:-}" ]; then
  command -v dbus-run-session >/dev/null || skip "missing dbus-run-session (scripts/setup installs it)"
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    skip "missing pyatspi (scripts/setup installs python3-pyatspi)"
  # Again, inside a session bus of its own, on which the accessibility bus starts.
  VORNEX_IN_SESSION=1 dbus-run-session -- bash "$0" "$@" 2> >(grep -v -e 'fd limit' -e 'dbus-daemon' >&2)
  exit
fi

work=$(mktemp -d)
. "$here/../support/XSession.sh"
export LC_ALL=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
dir=$(drawings folder)
"$vornex" "$dir" >"$work/vornex.log" 2>&1 &
app=$!
focus_window CGM 10 "$app" || { fail "the dialog did not come up ($(cat "$work/vornex.log"))"; finish; exit; }

/usr/bin/python3 "$here/read-dialog.py" 'CGM转换文件生成程序' >"$work/read" 2>"$work/read.err"
check "the dialog is on the accessibility bus $(cat "$work/read.err")" [ -s "$work/read" ]
usage='使用说明：\n1.将本文件拷入要转换的图纸目录；\n2.目录中不要有中文或空格,I-Deas不支持；\n3.运行本软件，单击生成prg文件；\n4.将生成的prg文件在I-Deas里运行。'
while IFS='|' read -r role name; do
  check "read as $role: $name" grep -qxF "$role"$'\t'"$name" "$work/read"
done <<EOF2
dialog|CGM转换文件生成程序
push button|生成prg文件
label|I-Deas转换CGM程序
label|Tavik v1.0 20130509
label|$usage
EOF2
check "nothing read as a filler: $(grep -c '^filler' "$work/read")" sh -c "! grep -q '^filler' '$work/read'"
xdotool key Escape
check "Esc still ends it" ended "$app"

# The box of a long summary: the summary as a label, the text area named by it with all the lists
# as its text, and OK.
. "$here/../support/LongSummary.sh"
long_tree "$work/tree"
"$vornex" --recursive "$work/tree" >"$work/tree.log" 2>&1 &
app=$!
if focus_window CGM 10 "$app"; then
  xdotool key Return
  if check "the long summary's box comes up" focus_window '^vornex$' 60 "$app"; then
    /usr/bin/python3 "$here/read-dialog.py" vornex >"$work/box" 2>"$work/box.err"
    summary="已生成$work/tree/vornex.prg：共300个图纸，来自15个文件夹。"
    while IFS='|' read -r role name; do
      check "the box's $role read as: $name" grep -qxF "$role"$'\t'"$name" "$work/box"
    done <<EOF2
label|$summary
text|$summary
push button|OK
EOF2
    count=$(grep $'^text contents\t' "$work/box" | grep -o '共享 [0-9]*' | wc -l)
    check "the text area's text read whole, its 300 folders: $count $(cat "$work/box.err")" [ "$count" -ge 300 ]
    xdotool key Return
  fi
  check "Enter closes the box, and the program ends" ended "$app"
else
  fail "the dialog did not come up for the tree ($(cat "$work/tree.log"))"
  kill "$app" 2>/dev/null
fi

finish
