#!/usr/bin/env bash
# vornex in a GNOME session on Wayland: Mutter, GNOME's own compositor, headless with Xwayland.
# Where the session has X too, the dialog goes through Xwayland, where it can place itself, and
# comes up centred; where it has only Wayland, it comes up natively.
# Usage: WaylandTest.sh PATH-TO-VORNEX
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
. "$(dirname "$0")/../support/XWindows.sh"
vornex=$(realpath "$1")
if [ -n "${VORNEX_IN_SESSION:-}" ]; then
  work=$VORNEX_IN_SESSION
else
  for tool in mutter dbus-run-session xdotool xwininfo; do
    command -v "$tool" >/dev/null || skip "missing $tool (scripts/setup installs it)"
  done
  ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    skip "missing Qt's Wayland plugin (scripts/setup installs qt6-wayland)"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -m 700 "$work/runtime"
  # The rest runs again inside a D-Bus session of its own, which Mutter needs.
  VORNEX_IN_SESSION=$work XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
    XDG_CACHE_HOME="$work/cache" LC_ALL=C.UTF-8 \
    dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'fd limit' >&2)
  exit
fi
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY

mutter --headless --wayland --virtual-monitor 1280x800 --wayland-display=vornex-test \
  >"$work/mutter.log" 2>&1 &
mutter=$!
trap 'kill "$mutter" 2>/dev/null' EXIT
for _ in $(seq 100); do
  grep -q 'Using public X11 display' "$work/mutter.log" && [ -S "$XDG_RUNTIME_DIR/vornex-test" ] &&
    break
  sleep 0.1
done
export WAYLAND_DISPLAY=vornex-test XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/mutter.log")
XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
export DISPLAY XAUTHORITY
if [ -z "$DISPLAY" ]; then
  fail "Mutter did not start with Xwayland: $(tail -n3 "$work/mutter.log")"
  finish
  exit
fi

mkdir -p "$work/drawings"
"$vornex" "$work/drawings" >"$work/x.log" 2>&1 &
app=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --all --pid "$app" --name "$dialog_pattern" 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -n "$window" ]; then
  sleep 0.5  # placed once mapped
  info=$(xwininfo -id "$window")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  check "with X in the session, through Xwayland, centred in 1280 x 800: at $x,$y" \
    [ "$x" -eq $(((1280 - 480) / 2)) ] && [ "$y" -eq $(((800 - 170) / 2)) ]
else
  fail "with X in the session the dialog did not come up through Xwayland ($(cat "$work/x.log"))"
fi
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null

# Only Wayland: Qt's Wayland platform, and the dialog stays up until it is closed.
(unset DISPLAY XAUTHORITY && exec "$vornex" "$work/drawings") >"$work/wayland.log" 2>&1 &
app=$!
sleep 3
check "with Wayland alone it runs natively ($(cat "$work/wayland.log"))" kill -0 "$app"
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
check "and writes nothing unasked" [ -z "$(ls -A "$work/drawings")" ]
finish
