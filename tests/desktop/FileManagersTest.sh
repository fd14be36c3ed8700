#!/usr/bin/env bash
# vornex from the real file managers, one for each kind of entry it installs (Thunar's Send To,
# libfm's file-manager action in PCManFM, Nemo's action, Dolphin's service menu): installed into
# a fresh home's ~/.local, as a plain user, in a Chinese desktop. The folder's context menu is
# opened from the keyboard and the entry chosen by its label; the dialog must open on that folder,
# Enter must write vornex.prg there, and what opens folders must be what it was, with nothing
# written to mimeapps.list. Usage: FileManagersTest.sh BUILD-DIR [FILE-MANAGER...] (default: all)
set -uo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/../support/Checks.sh"

label='生成vornex.prg（CGM转换文件生成程序）'
tree_label='生成vornex.prg（含子文件夹）'
#   file manager | its package | started as | its accessible name | its folder view (given the
#   focus; - where it has it) | the keys that select the folder and open its menu | the entries
#   chosen, > between | how the menu is worked (context-menu.py: selected, the keys only open
#   the menu once the folder is selected in the focused view; walk, the menu is not on the
#   accessibility bus, only the focus of its entries) | its desktop's environment
rows=(
  "Thunar|thunar|thunar @PARENT@|thunar|directory pane|Home Menu|发送至>$label||XDG_CURRENT_DESKTOP=XFCE"
  "PCManFM|pcmanfm|pcmanfm @PARENT@|pcmanfm|layered pane|Home Menu|$label||XDG_CURRENT_DESKTOP=LXDE GTK_MODULES=gail:atk-bridge"
  "Nemo|nemo|nemo @PARENT@|nemo|layered pane|Home Menu|$label||XDG_CURRENT_DESKTOP=X-Cinnamon"
  "Dolphin|dolphin|dolphin --select @FOLDER@|dolphin|table|Menu|$label|selected walk|XDG_CURRENT_DESKTOP=KDE"
  # The entry for the folder and every folder below it.
  "Thunar-tree|thunar|thunar @PARENT@|thunar|directory pane|Home Menu|发送至>$tree_label||XDG_CURRENT_DESKTOP=XFCE"
  "PCManFM-tree|pcmanfm|pcmanfm @PARENT@|pcmanfm|layered pane|Home Menu|$tree_label||XDG_CURRENT_DESKTOP=LXDE GTK_MODULES=gail:atk-bridge"
  "Nemo-tree|nemo|nemo @PARENT@|nemo|layered pane|Home Menu|$tree_label||XDG_CURRENT_DESKTOP=X-Cinnamon"
  "Dolphin-tree|dolphin|dolphin --select @FOLDER@|dolphin|table|Menu|$tree_label|selected walk|XDG_CURRENT_DESKTOP=KDE"
)

if [ "${1:-}" = --inner ]; then
  # As the user, inside a session bus of its own: one file manager, start to end.
  IFS='|' read -r name package start app view keys path how environment <<<"$2"
  parent=$3
  folder="$parent/图纸 dwg"
  . "$here/../support/XWindows.sh"
  read -r -a environment <<<"$environment"
  export "${environment[@]}"
  folder_handler() { gio mime inode/directory 2>&1 | head -n1; xdg-mime query default inode/directory 2>&1; }
  before=$(folder_handler)
  # The accessibility bus up before the file manager, as a desktop session has it: Qt looks for
  # it only when it starts.
  python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0)'
  start=${start//@PARENT@/$parent}
  read -r -a command <<<"${start%%@FOLDER@*}"
  [[ $start == *@FOLDER@* ]] && command+=("$folder")
  (cd "$HOME" && exec "${command[@]}") >"$HOME/$app.log" 2>&1 &
  manager=$!
  options=()
  for word in $how; do
    case $word in
      # The keys go to the window with the X input focus, and the view tells that it has the
      # keyboard focus only while its window has that.
      selected)
        focus_window . 60 "$manager" || fail "$name: no window of its own took the focus"
        options+=(--selected "$(basename "$folder")")
        ;;
      walk) options+=(--walk) ;;
    esac
  done
  IFS='>' read -r -a entries <<<"$path"
  chosen=$(python3 "$here/context-menu.py" "${options[@]}" "$app" "$view" "$keys" "${entries[@]}" 2>&1)
  check "$name: the context menu holds ${path//>/ > }: $chosen" [ "$chosen" = "${path//>/ > }" ]
  if focus_window "$dialog_pattern" 60; then
    dialog=$(xdotool getwindowpid "$window")
    check "$name: the dialog opens on the folder: $(readlink "/proc/$dialog/cwd")" \
      [ "$(readlink "/proc/$dialog/cwd")" = "$folder" ]
    xdotool key Return
    # The folder's name holds Chinese and a space, which I-Deas does not take: that is told.
    check "$name: the box that tells I-Deas will not take the folder" focus_window '^vornex$' 60 "$dialog"
    xdotool key Return
    check "$name: Enter writes vornex.prg there" wait_for_file "$folder/vornex.prg"
    check "$name: listing the folder's drawing" grep -qF "K: N \"$folder/A1.asc\"" "$folder/vornex.prg"
    if [[ $name == *-tree ]]; then
      check "$name: and its subfolder's" grep -qF "K: N \"$folder/子 sub/B1.asc\"" "$folder/vornex.prg"
    else
      check "$name: but not its subfolder's" sh -c "! grep -qF B1.asc '$folder/vornex.prg'"
    fi
    for _ in $(seq 600); do kill -0 "$dialog" 2>/dev/null || break; sleep 0.1; done
    check "$name: and the dialog ends" sh -c "! kill -0 $dialog 2>/dev/null"
  else
    fail "$name: no dialog came up: $(tail -n3 "$HOME/$app.log" | tr '\n' ' ')"
  fi
  check "$name: nothing is written to mimeapps.list: $(cat "$HOME"/.config/mimeapps.list 2>/dev/null)" \
    sh -c "! grep -rqs vornex '$HOME/.config/mimeapps.list' '$HOME/.local/share/applications/mimeapps.list'"
  after=$(folder_handler)
  check "$name: what opens folders is what it was: $(echo $after)" [ "$after" = "$before" ]
  echo "$name|$(head -n1 <<<"$after")"
  kill "$manager" 2>/dev/null
  finish
  exit
fi

build=$(realpath "$1")
shift
for tool in Xvfb openbox xdotool wmctrl dbus-run-session gio xdg-mime setpriv; do
  command -v "$tool" >/dev/null || skip "missing $tool (scripts/setup installs it)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "missing pyatspi (scripts/setup installs python3-pyatspi)"
[ "$(id -u)" -eq 0 ] || skip "needs root: it installs for, and runs as, a plain user of its own"

# One X server for all of them, one after the other; each user's session bus starts with it.
work=$(mktemp -d)
chmod 755 "$work"
. "$here/../support/XSession.sh"
# What the user runs, where the user may read it: the tree may be anyone's, or root's alone.
mkdir -p "$work/tests/desktop" "$work/tests/support"
cp "$0" "$here/context-menu.py" "$work/tests/desktop/"
cp "$here/../support/Checks.sh" "$here/../support/XWindows.sh" "$work/tests/support/"
chmod -R a+rX "$work/tests"
inner="$work/tests/desktop/$(basename "$0")"
table=()
ran=0
for row in "${rows[@]}"; do
  IFS='|' read -r name package start _ <<<"$row"
  [ $# -eq 0 ] || [[ " $* " == *" ${name%-tree} "* ]] || continue
  if ! command -v "${start%% *}" >/dev/null; then
    [ "${CI:-}" = true ] && { fail "$name: missing $package (scripts/setup installs it)"; continue; }
    echo "SKIP: $name: missing $package (scripts/setup installs it)"
    continue
  fi
  # A fresh home for each, vornex installed into its ~/.local, everything the user's own.
  home="$work/${name,,}"
  mkdir -p "$home/drawings/图纸 dwg/子 sub" "$home/runtime"
  printf 'drawing\r\n' >"$home/drawings/图纸 dwg/A1.asc"
  printf 'drawing\r\n' >"$home/drawings/图纸 dwg/子 sub/B1.asc"
  cmake --install "$build" --prefix "$home/.local" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; exit 1; }
  chown -R nobody:nogroup "$home"
  chmod 700 "$home/runtime"
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" \
    LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 XDG_DATA_DIRS=/usr/local/share:/usr/share \
    XDG_CONFIG_DIRS=/etc/xdg CI="${CI:-}" \
    dbus-run-session -- bash "$inner" --inner "$row" "$home/drawings" >"$work/out" 2>"$work/err"
  status=$?
  grep -E '^(FAIL|SKIP):' "$work/out"
  row_passed=$(sed -n 's/^\([0-9]*\) passed, [0-9]* failed$/\1/p' "$work/out")
  row_failed=$(sed -n 's/^[0-9]* passed, \([0-9]*\) failed$/\1/p' "$work/out")
  passed=$((passed + ${row_passed:-0}))
  failed=$((failed + ${row_failed:-0}))
  [ "$status" -eq 0 ] || [ "${row_failed:-0}" -gt 0 ] ||
    fail "$name: ended with status $status: $(tail -n5 "$work/err" | tr '\n' ' ')"
  table+=("$name $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null): $(sed -n "s/^$name|//p" "$work/out")")
  ran=$((ran + 1))
done
[ "$ran" -gt 0 ] || skip "none of the file managers is installed (scripts/setup installs them)"
printf '%s\n' "${table[@]}"
finish
