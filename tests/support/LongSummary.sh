# Sourced by the tests of the box that tells a tree's long summary, under X and under Wine: the
# tree that makes it long, and what is checked of the box on the screen. Needs XSession.sh and
# Checks.sh sourced.

for tool in xwininfo xprop xclip; do
  command -v "$tool" >/dev/null || skip "missing $tool (scripts/setup installs it)"
done

# long_tree DIR: 15 folders whose names I-Deas does not take, each with the same 20 drawings, and
# three names the program file cannot hold: 300 folders told for the names they share.
long_tree() {
  local i n
  for i in $(seq 15); do
    mkdir -p "$1/共享 $i"
    for n in $(seq 20); do printf 'drawing\r\n' >"$1/共享 $i/A$n.asc"; done
  done
  for n in 1 2 3; do printf 'drawing\r\n' >"$1/say \"$n\".asc"; done
}

# The screen's size, "WIDTH HEIGHT".
screen_size() { xwininfo -root | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w, h }'; }

# check_summary_box LABEL APP: the box $window, on a screen smaller than its text, as the user
# meets it: the frame inside the screen; the text area holding all it tells, selected and copied
# with the keyboard from a click inside it; OK clicked where it is, which ends APP.
check_summary_box() {
  local label=$1 app=$2 x y width height extents left right top bottom screen_w screen_h
  read -r x y width height < <(xwininfo -id "$window" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print x, y, w, h }')
  # The window manager's frame around it, once it has framed it.
  extents=""
  for _ in $(seq 100); do
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
    [ -n "$extents" ] && break
    sleep 0.1
  done
  IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
  read -r screen_w screen_h < <(screen_size)
  local frame="$((x - left)),$((y - top)) $((width + left + right))x$((height + top + bottom))"
  check "$label: the box is framed" [ -n "$extents" ]
  check "$label: the box's frame ($frame) is inside the ${screen_w}x$screen_h screen" \
    test $((x - left)) -ge 0 -a $((y - top)) -ge 0 -a $((x + width + right)) -le "$screen_w" \
    -a $((y + height + bottom)) -le "$screen_h"
  # Its middle is the text area's; the text is selected from its start to its end and copied.
  printf 'nothing yet' | xclip -selection clipboard
  xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
  xdotool key ctrl+Home ctrl+shift+End ctrl+c
  local copied="" count=0
  for _ in $(seq 300); do
    copied=$(xclip -o -selection clipboard 2>/dev/null)
    count=$(grep -o '共享 [0-9]*' <<<"$copied" | wc -l)
    [ "$count" -ge 300 ] && break
    sleep 0.1
  done
  check "$label: the text copied from the box names the 300 folders that share names: $count" \
    [ "$count" -ge 300 ]
  check "$label: to the end of its last section: $(tail -n1 <<<"$copied" | cut -c1-60)" \
    grep -q '^A[0-9]*\.asc：' <<<"$(tail -n1 <<<"$copied")"
  check "$label: but not the summary above it" test "$(grep -c 图纸，来自 <<<"$copied")" -eq 0
  [ -n "${VORNEX_SCREENSHOTS:-}" ] && import -window root "$VORNEX_SCREENSHOTS/$label-summary.png"
  # OK in the bottom right-hand corner, clicked where it is: the program ends.
  xdotool mousemove $((x + width - 40)) $((y + height - 22)) click 1
  check "$label: a click on OK closes the box, and the program ends" ended "$app"
}
