#!/usr/bin/env bash
# What the screen shows of the dialog from the moment it is mapped: nothing (one colour), then the
# dialog whole, centred, in its font's dialog units; never a layout being corrected. Once with the
# fonts installed, whose Song face shares the template font's metrics, and once with Noto Sans CJK
# as the only Chinese font, which is larger, so that the dialog is laid out again once shown.
# Under Xvfb with no window manager, where the window is the root's child and what it shows can be
# read pixel by pixel.
# Usage: FramesOnX11Test.sh PATH-TO-VORNEX PATH-TO-STARTUPTIME NOTO-SANS-ONLY-FONTCONFIG
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
vornex=$(realpath "$1")
watcher=$(realpath "$2")
command -v Xvfb >/dev/null || skip "missing Xvfb (scripts/setup installs it)"
[ -e /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc ] ||
  skip "missing Noto Sans CJK (scripts/setup installs fonts-noto-cjk)"

work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
mkdir -m 700 "$work/runtime"
export DISPLAY=":$(head -n1 "$work/display")" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
noto_sans_only=$(realpath "$3")

# frames FONTS EXPECTED-PLACE EXPECTED-SIZE: 320 x 113 units in the font's base units, centred
# in 1024 x 768.
frames() {
  local fonts=$1 place=$2 size=$3 config=() runs=3
  [ "$fonts" = installed ] || config=(--env FONTCONFIG_FILE="$noto_sans_only")
  if ! (cd "$work" && "$watcher" --frames "$runs" --as "$fonts" "${config[@]}" "$vornex") \
    >"$work/$fonts.frames" 2>"$work/$fonts.err"; then
    fail "$fonts: the dialog did not come up: $(cat "$work/$fonts.err")"
    return
  fi
  # Each run's frames end at a line "end"; the last frame of a run is its final one.
  local wrong
  wrong=$(awk -F '\t' -v place="$place" -v size="$size" '
    $1 == "frame" { frame[++n] = $0; next }
    $1 == "end" {
      if (n == 0) print "a run with no frame"
      split(frame[n], last, "\t")
      if (last[3] != place || last[4] != size || last[5] != "drawn")
        print "ends as " last[3] " " last[4] " " last[5]
      for (i = 1; i < n; i++) {
        split(frame[i], f, "\t")
        if (f[5] != "blank") print "showed, before the dialog whole: " frame[i]
      }
      n = 0
    }' "$work/$fonts.frames")
  if [ -n "$wrong" ]; then
    fail "$fonts: $wrong"
    cat "$work/$fonts.frames"
  else
    pass
  fi
}
frames installed 272,299 480x170      # 6 x 12 pixels a unit
frames noto-sans-only 232,264 560x240  # 7 x 17

finish
