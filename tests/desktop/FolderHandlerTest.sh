#!/usr/bin/env bash
# Installing vornex changes nothing about what opens folders: on each desktop, with its own list
# of defaults and its file manager, and with no desktop at all (a window manager and a file
# manager, no list), the desktop's own tools still name the file manager, never vornex.
# Usage: FolderHandlerTest.sh BUILD-DIR
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
build=$(realpath "$1")
for tool in gio xdg-mime update-desktop-database; do
  command -v "$tool" >/dev/null || skip "missing $tool (scripts/setup installs it)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

installed="$work/installed"
cmake --install "$build" --prefix "$installed" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }

#   XDG_CURRENT_DESKTOP | its list of defaults, if any | its file manager
desktops=(
  "GNOME|gnome-mimeapps.list|org.gnome.Nautilus"
  "KDE|kde-mimeapps.list|org.kde.dolphin"
  "XFCE|xfce-mimeapps.list|thunar"
  "LXQt|lxqt-mimeapps.list|pcmanfm-qt"
  "MATE|mate-mimeapps.list|caja"
  "X-Cinnamon|x-cinnamon-mimeapps.list|nemo"
  "|none|pcmanfm"
)
for row in "${desktops[@]}"; do
  IFS='|' read -r desktop list manager <<<"$row"
  label=${desktop:-no desktop}
  # One system's /usr: vornex and the file manager side by side, as packages install them, and the
  # desktop's list where the desktop ships one.
  system="$work/system-${desktop:-none}"
  cp -r "$installed" "$system"
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=/bin/true %%U\nMimeType=inode/directory;\n' \
    "$manager" >"$system/share/applications/$manager.desktop"
  if [ "$list" != none ]; then
    printf '[Default Applications]\ninode/directory=%s.desktop\n' "$manager" \
      >"$system/share/applications/$list"
  fi
  update-desktop-database "$system/share/applications"
  home="$work/home-${desktop:-none}"
  mkdir -p "$home"
  run() {
    env -i PATH="$PATH" LC_ALL=C.UTF-8 HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      XDG_CONFIG_DIRS="$system/etc/xdg" XDG_DATA_DIRS="$system/share" \
      ${desktop:+XDG_CURRENT_DESKTOP="$desktop"} "$@"
  }
  answer=$(run xdg-mime query default inode/directory 2>&1)
  check "$label: xdg-mime names the file manager, $manager, not vornex: $answer" \
    [ "$answer" = "$manager.desktop" ]
  answer=$(run gio mime inode/directory 2>&1 | head -n1)
  check "$label: gio names the file manager, $manager, not vornex: $answer" \
    grep -qF "“inode/directory”: $manager.desktop" <<<"$answer"
done

finish
