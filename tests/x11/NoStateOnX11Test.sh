#!/usr/bin/env bash
# vornex keeps nothing between runs, and nothing planted can steer what it writes: the real
# dialog, started by root with HOME and XDG_CACHE_HOME in a folder another user owns, where links
# lie in wait (to a file only root and a group may read, to another user's file, to a device, and
# through a linked folder). Every target stays as it was and nothing new appears in that home.
# Usage: NoStateOnX11Test.sh PATH-TO-VORNEX
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
vornex=$(realpath "$1")
[ "$(id -u)" -eq 0 ] || skip "needs root: root started with another user's HOME is the case tested"

work=$(mktemp -d)
. "$(dirname "$0")/../support/XSession.sh"
export LC_ALL=C.UTF-8
chmod 755 "$work"

# The other user's home and what lies outside it.
home="$work/home"
victims="$work/victims"
mkdir -p "$home" "$victims/deep/a/b"
printf 'root:$6$not-a-real-hash:19000:0:99999:7:::\n' >"$victims/shadow"
chmod 640 "$victims/shadow"
chgrp shadow "$victims/shadow" 2>/dev/null
printf "nobody's own\n" >"$victims/others-file"
chown 65534:65534 "$victims/others-file"
chmod 600 "$victims/others-file"
mknod "$victims/zero" c 1 5
printf 'preloaded\n' >"$victims/preload"

# Where the dialog's old font cache lived, one link for each kind of target.
plant() {  # plant CACHE-FOLDER TARGET
  mkdir -p "$1/vornex"
  ln -s "$2" "$1/vornex/dialog-fonts"
}
plant "$home/.cache" "$victims/shadow"  # HOME alone: ~/.cache
plant "$home/cache-others" "$victims/others-file"
plant "$home/cache-device" "$victims/zero"
# Through a linked folder: the kernel takes s/../../../preload to $victims/preload, a reading of
# the text alone to $home/preload.
plant "$home/cache-linked" "s/../../../preload"
ln -s "$victims/deep/a/b" "$home/cache-linked/vornex/s"
chown -hR 65534:65534 "$home"

# Every entry's kind, mode, owner, size, link target and content, as they are now.
state() {
  find "$home" "$victims" -printf '%p %y %m %u:%g %s %l %Y\n' | sort
  find "$home" "$victims" -type f -exec sha256sum {} + | sort
}
state >"$work/before"
root_had_cache=false
[ -e /.cache/vornex ] && root_had_cache=true

# Starts vornex in a folder of drawings with the environment given, and presses Enter.
run_dialog() {  # run_dialog LABEL ENV-SETTING...
  local label=$1
  shift
  start_press_expect "$label" Return written "^K: N \"$work/$label/A1.asc\"" -- env "$@" "$vornex"
}
run_dialog home-only -u XDG_CACHE_HOME HOME="$home"
run_dialog others-file HOME="$home" XDG_CACHE_HOME="$home/cache-others"
run_dialog device HOME="$home" XDG_CACHE_HOME="$home/cache-device"
run_dialog linked-folder HOME="$home" XDG_CACHE_HOME="$home/cache-linked"
run_dialog no-home -u HOME -u XDG_CACHE_HOME

state >"$work/after"
# fontconfig may keep its own cache there, and is not vornex's to answer for.
if ! diff <(grep -v '/fontconfig' "$work/before") <(grep -v '/fontconfig' "$work/after"); then
  fail "the home or a link's target changed (above: < before, > after)"
else
  pass
fi
check "the device is still a character device" test -c "$victims/zero"
if ! $root_had_cache; then
  check "nothing was made at /.cache/vornex with HOME unset" test ! -e /.cache/vornex
fi

finish
