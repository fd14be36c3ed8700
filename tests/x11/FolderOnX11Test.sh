#!/usr/bin/env bash
# vornex started on a folder as the desktop starts it: installed into a prefix no shell would
# take unquoted, its desktop entry run by GLib's own launcher on folders whose names a shell
# would take apart, on a file:// URI, on a folder that is not there, and from the menu with no
# folder at all. And its window, as the window manager sees it: linked to the entry, with a
# title and a close button only. Usage: FolderOnX11Test.sh BUILD-DIR
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
build=$(realpath "$1")
for tool in gio xprop; do
  command -v "$tool" >/dev/null || skip "missing $tool (scripts/setup installs it)"
done

work=$(mktemp -d)
. "$(dirname "$0")/../support/XSession.sh"
export LC_ALL=C.UTF-8
export HOME="$work/home"
mkdir -p "$HOME"
logs=$(mktemp -d)
trap 'x_cleanup; rm -rf "$logs"' EXIT

prefix="$work/pre fix 100%/图纸 \$x \`y\`"
cmake --install "$build" --prefix "$prefix" >"$logs/install.log" 2>&1 ||
  { cat "$logs/install.log"; exit 1; }
entry=$(echo "$prefix"/share/applications/*.desktop)
app_id=$(basename "$entry" .desktop)
vornex="$prefix/bin/vornex"

# Waits for a window named $1 of any process, presses $2, and waits for the process that owns the
# window to end; sets $pid. A message box it shows on the way (a path I-Deas will not take, told
# after writing) is answered with Return and sets $told. False if no such window came up or the
# process did not end.
press_in_window() {
  told=""
  focus_window "$1" 10 || return 1
  pid=$(xdotool getwindowpid "$window")
  [ -n "$pid" ] || return 1
  xdotool key "$2"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    if [ -z "$told" ] && focus_window '^vornex$' 1 "$pid"; then
      told=yes
      xdotool key Return
    fi
    sleep 0.1
  done
  return 1
}

# Folders a file manager may hand over, each started through the entry from another directory.
for name in "with space" "图纸" "50% done" "-leading dash" "\$(touch pwned) \`touch pwned\` 'q'"; do
  dir=$(drawings "$name")
  (cd "$work" && exec gio launch "$entry" "$dir") >"$logs/launch.log" 2>&1
  if press_in_window "$dialog_pattern" Return; then
    check "gio launch on '$name': vornex.prg in that folder" \
      grep -qF "K: N \"$dir/A1.asc\"" "$dir/vornex.prg"
    # I-Deas takes no space and nothing beyond printable ASCII: that is told, the rest is not.
    if LC_ALL=C grep -qx '[!-~]*' <<<"$dir"; then
      check "gio launch on '$name': nothing told" [ -z "$told" ]
    else
      check "gio launch on '$name': a folder I-Deas will not take is told" [ -n "$told" ]
    fi
  else
    fail "gio launch on '$name': the dialog did not come up and end ($(cat "$logs/launch.log"))"
  fi
done
check "no name was run by a shell" [ -z "$(find "$work" -name pwned)" ]
check "nothing was written where the launch started" [ ! -e "$work/vornex.prg" ]

# A file:// URI, as Xfce's opener passes for %f, its escapes decoded.
dir=$(drawings "uri 50% 图")
uri="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$dir")"
(cd "$work" && exec "$vornex" "$uri") >"$logs/uri.log" 2>&1 &
if press_in_window "$dialog_pattern" Return; then
  check "a file:// URI names the folder" grep -qF "K: N \"$dir/A1.asc\"" "$dir/vornex.prg"
else
  fail "on a file:// URI the dialog did not come up and end ($(cat "$logs/uri.log"))"
fi

# After "--", a name that starts with '-' is a folder, relative to where vornex starts.
dir=$(drawings "-x")
(cd "$work" && exec "$vornex" -- -x) >"$logs/dash.log" 2>&1 &
if press_in_window "$dialog_pattern" Return; then
  check "after --, -x is the folder" grep -qF "K: N \"$dir/A1.asc\"" "$dir/vornex.prg"
else
  fail "with -- -x the dialog did not come up and end ($(cat "$logs/dash.log"))"
fi

# With its standard descriptors closed, as a desktop may start it, it still works.
dir=$(drawings "closed")
(cd / && exec "$vornex" "$dir" <&- >&- 2>&-) &
if press_in_window "$dialog_pattern" Return; then
  check "with descriptors closed: vornex.prg written" grep -qF "K: N \"$dir/A1.asc\"" "$dir/vornex.prg"
else
  fail "with descriptors closed the dialog did not come up and end"
fi

# LABEL STATUS LOG: the message box of process $app comes up (the program's name as its title),
# Enter closes it, and the program ends with STATUS.
box_then_status() {
  if focus_window vornex 10 "$app"; then
    xdotool key Return
    ended "$app"
    wait "$app"
    local status=$?
    check "$1: ends with status $2 ($status)" [ "$status" -eq "$2" ]
  else
    fail "$1: no message box came up ($(cat "$3"))"
    kill "$app" 2>/dev/null
  fi
}

# A folder that cannot be entered: a message box (its text is checked where the tests can read
# it, in DialogTest), nothing written, and a failure status.
for problem in missing file unreadable; do
  target="$work/$problem"
  case $problem in
    file) : >"$target" ;;
    unreadable) mkdir -m 000 "$target" ;;
  esac
  before=$(ls -A "$work" | md5sum)
  if [ "$problem" = unreadable ]; then
    # root enters any folder: as a user who may not.
    chown nobody "$work" "$work/runtime"
    runas=(setpriv --reuid=nobody --regid=nogroup --clear-groups env "HOME=$HOME" "XAUTHORITY=")
  else
    runas=()
  fi
  (cd / && exec "${runas[@]}" "$vornex" "$target") >"$logs/problem.log" 2>&1 &
  app=$!
  box_then_status "$problem folder" 1 "$logs/problem.log"
  check "$problem folder: nothing written" [ "$(ls -A "$work" | md5sum)" = "$before" ]
  [ "$problem" = unreadable ] && chown root "$work" "$work/runtime"
done

# Anything else on the command line is a usage error, told where a desktop start looks.
for args in "--bogus" "one two"; do
  read -r -a words <<<"$args"
  (cd "$work" && exec "$vornex" "${words[@]}") >"$logs/usage.log" 2>&1 &
  app=$!
  box_then_status "vornex $args, a usage error" 2 "$logs/usage.log"
done

# With no window system at all: one line on stderr, and a failure status, not an abort.
(cd "$work/with space" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$vornex") >"$logs/none.out" 2>"$logs/none.err"
status=$?
check "with no display: status 1 ($status)" [ "$status" -eq 1 ]
check "and one line that says so: $(cat "$logs/none.err")" \
  sh -c "[ \$(wc -l <'$logs/none.err') -eq 1 ] && grep -q 'cannot open a window' '$logs/none.err'"

# F1 opens the installed guide with the desktop's own opener and whatever it names for web
# pages; with nothing named, it says it cannot.
browser="$work/browser"
mkdir -p "$browser/applications"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/opened"\n' "$logs" >"$browser/show"
chmod +x "$browser/show"
printf '[Desktop Entry]\nType=Application\nName=Browser\nExec=%s %%u\nMimeType=text/html;\n' \
  "$browser/show" >"$browser/applications/browser.desktop"
update-desktop-database "$browser/applications"
dir=$(drawings "help")
(XDG_DATA_DIRS="$browser:/usr/share" exec "$vornex" "$dir") >"$logs/help.log" 2>&1 &
app=$!
if press_in_dialog F1 10 "$app"; then
  for _ in $(seq 100); do [ -s "$logs/opened" ] && break; sleep 0.1; done
  guide=$(realpath "$prefix/share/vornex/vornex.html")
  check "F1 opens the installed guide: $(cat "$logs/opened" 2>/dev/null)" \
    grep -qxF -e "$guide" -e "file://$guide" "$logs/opened"
  xdotool key Escape
  ended "$app"
else
  fail "for F1 the dialog did not come up ($(cat "$logs/help.log"))"
fi
dir=$(drawings "no-browser")
(XDG_DATA_DIRS="$work/nothing" exec "$vornex" "$dir") >"$logs/help.log" 2>&1 &
app=$!
if press_in_dialog F1 10 "$app"; then
  dialog=$window
  if focus_window vornex 10 "$app"; then
    xdotool key Return
    pass
  else
    fail "with nothing to open web pages, F1 told nothing: $(wmctrl -l -p | tr "\n" ";") $(cat "$logs/help.log")"
  fi
  xdotool windowactivate "$dialog" key Escape
  ended "$app"
else
  fail "for F1 the dialog did not come up ($(cat "$logs/help.log"))"
fi

# From the menu: no folder, so the desktop's folder chooser, in the user's home. Esc ends it with
# nothing written anywhere; a folder chosen is the folder worked on.
(cd "$HOME" && exec gio launch "$entry") >"$logs/menu.log" 2>&1
if press_in_window '选择图纸所在的文件夹' Escape; then
  check "from the menu, cancelled: nothing in the home folder: $(cd "$HOME" && find . -mindepth 1 | tr "\n" " ")" [ -z "$(ls -A "$HOME")" ]
else
  fail "from the menu no folder chooser came up and ended ($(cat "$logs/menu.log"))"
fi
dir=$(drawings "chosen")
(cd "$HOME" && exec gio launch "$entry") >"$logs/menu.log" 2>&1
if focus_window '选择图纸所在的文件夹' 10; then
  chooser=$window
  xdotool type --delay 20 "$dir"
  xdotool key Return
  if press_in_window "$dialog_pattern" Return; then
    check "from the menu, a folder chosen: vornex.prg there" \
      grep -qF "K: N \"$dir/A1.asc\"" "$dir/vornex.prg"
  else
    fail "from the menu, after a folder was chosen, the dialog did not come up and end"
  fi
  check "the chooser is gone" sh -c "! xdotool search --onlyvisible --name '选择图纸' | grep -qx '$chooser'"
else
  fail "from the menu no folder chooser came up ($(cat "$logs/menu.log"))"
fi
check "nothing in the home folder after all: $(ls -A "$HOME")" [ -z "$(ls -A "$HOME")" ]

finish
