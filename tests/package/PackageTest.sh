#!/usr/bin/env bash
# The Debian package as a user gets it: lintian has neither error nor warning for it (each
# override says why), its programs are hardened as Debian's own, its dependencies can be
# installed from the archive, and, unpacked into a throw-away root, its vornexgen writes the file
# and its desktop entry starts the dialog in a folder, whatever the folder's name.
# Usage: PackageTest.sh VORNEX.DEB DRAWINGS-DIR
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
deb=$(realpath "$1")
samples=$2
work=$(mktemp -d)
. "$(dirname "$0")/../support/XSession.sh"
export LC_ALL=C.UTF-8


# At lintian's default level, as Debian's archive runs it.
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1
status=$?
check "lintian reports no error and no warning: $(grep -E '^(E|W):' "$work/lintian" | tr '\n' ' ')" \
  [ "$status" -eq 0 ]
check "nor anything it shows by default" sh -c "! grep -qE '^[EW]:' '$work/lintian'"
depends=$(dpkg-deb -f "$deb" Depends)
check "depends on Qt's widgets" grep -q 'libqt6widgets6' <<<"$depends"
check "depends on the font the layout was made for, no alternative: $depends" \
  grep -qE '(^|, )fonts-arphic-uming(,|$)' <<<"$depends"
check "its dependencies can be installed from the archive" \
  sh -c "apt-get install --simulate --no-install-recommends '$deb' >'$work/apt' 2>&1"

root="$work/root"
dpkg-deb -x "$deb" "$root"
entries=("$root"/usr/share/applications/*.desktop)
check "installs one desktop entry: ${entries[*]}" [ ${#entries[@]} -eq 1 ] && [ -s "${entries[0]}" ]
entry=${entries[0]}
app_id=$(basename "$entry" .desktop)
for file in usr/bin/vornex usr/bin/vornexgen "usr/share/kio/servicemenus/$app_id.desktop" \
  "usr/share/nemo/actions/$app_id.nemo_action" "usr/share/file-manager/actions/$app_id.desktop" \
  "usr/share/Thunar/sendto/$app_id.desktop" "usr/share/nemo/actions/$app_id-tree.nemo_action" \
  "usr/share/file-manager/actions/$app_id-tree.desktop" "usr/share/Thunar/sendto/$app_id-tree.desktop" \
  usr/share/man/man1/vornexgen.1.gz usr/share/locale/zh_CN/LC_MESSAGES/vornexgen.mo \
  usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/vornex.png \
  usr/share/icons/hicolor/scalable/apps/vornex.svg \
  usr/share/doc/vornex/README.md usr/share/doc/vornex/LICENSE usr/share/doc/vornex/copyright; do
  check "installs /$file" [ -s "$root/$file" ]
done
# Each override of lintian's, with a comment right above it that says why.
overrides="$root/usr/share/lintian/overrides/vornex"
check "lintian's overrides are installed" [ -s "$overrides" ]
check "each says why" awk '/^[^#]/ && prev !~ /^#/ { bad = 1 } { prev = $0 } END { exit bad }' "$overrides"
check "the one override is the service menu's run bit: $(grep -v '^#' "$overrides")" \
  [ "$(grep -v '^#' "$overrides")" = 'vornex: executable-not-elf-or-script [usr/share/kio/servicemenus/*.desktop]' ]

# The programs as dpkg-buildflags' hardening=+all makes them: position-independent, their
# relocations read-only once resolved, all at start (BIND_NOW), the stack protector's and
# _FORTIFY_SOURCE's checked functions called, no compiler's identification left.
for program in vornex vornexgen; do
  elf="$root/usr/bin/$program"
  dynamic=$(readelf -dW "$elf")
  check "$program is position-independent" grep -qE 'FLAGS_1.*PIE' <<<"$dynamic"
  check "$program binds every symbol at start" grep -qE '\(FLAGS\).*BIND_NOW' <<<"$dynamic"
  check "$program has its relocations made read-only (RELRO)" sh -c "readelf -lW '$elf' | grep -q GNU_RELRO"
  symbols=$(readelf --dyn-syms -W "$elf")
  check "$program has the stack protector (__stack_chk_fail)" grep -qw '__stack_chk_fail' <<<"$symbols"
  check "$program calls _FORTIFY_SOURCE's checked functions: $(grep -oE '__[a-z0-9_]+_chk\b' <<<"$symbols" | sort -u | tr '\n' ' ')" \
    grep -qE '__[a-z0-9_]+_chk\b' <<<"$symbols"
  check "$program has no .comment section" sh -c "! readelf -SW '$elf' | grep -qF ' .comment '"
done

check "the desktop entry is valid" desktop-file-validate "$entry"
check "the desktop entry claims no type, folders least of all" sh -c "! grep -q '^MimeType=' '$entry'"
check "its windows are linked to it" grep -qx "StartupWMClass=$app_id" "$entry"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream" 2>&1
status=$?
check "appstreamcli accepts the metainfo: $(grep -E '^(E|W):' "$work/appstream" | tr '\n' ' ')" \
  [ "$status" -eq 0 ]
check "with no error or warning" sh -c "! grep -qE '^(E|W):' '$work/appstream'"
check "the metainfo launches the desktop entry" \
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
check "under the MIT licence" grep -q '<project_license>MIT</project_license>' "$metainfo"
check "depends on Qt's translations" grep -q 'qt6-translations-l10n' <<<"$depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
check "recommends Qt's Wayland platform and GTK's theme: $recommends" \
  [ "$recommends" = "qt6-wayland, qt6-gtk-platformtheme" ]
suggests=$(dpkg-deb -f "$deb" Suggests)
check "suggests caja-actions, without which Caja shows no action: $suggests" [ "$suggests" = caja-actions ]
check "the service menu is executable, as KIO wants where root does not own it" \
  [ -x "$root/usr/share/kio/servicemenus/$app_id.desktop" ]
check "the man page reads" sh -c "man -l '$root/usr/share/man/man1/vornexgen.1.gz' 2>/dev/null | grep -q 'EXIT STATUS'"

# The installed vornexgen, from the package alone.
cp -r "$samples" "$work/drawings"
out=$("$root/usr/bin/vornexgen" "$work/drawings")
check "vornexgen writes the file: $out" [ "$out" = "Wrote $work/drawings/vornex.prg with 3 drawings." ]
check "with CR LF line ends" [ "$(grep -c $'\r$' "$work/drawings/vornex.prg")" -eq 23 ]
out=$(LC_ALL=zh_CN.UTF-8 "$root/usr/bin/vornexgen" "$work/drawings" 2>/dev/null)
check "and says so in Chinese on a Chinese system: $out" \
  [ "$out" = "已写入 $work/drawings/vornex.prg，共 3 张图纸。" ]

# The desktop entry and each file manager's action start vornex itself, by its full path; the
# folder is one argument, which no shell ever sees.
exec_of() { sed -n 's/^Exec=//p' "$1"; }
check "the entry runs vornex, asking for a folder where none is given: $(exec_of "$entry")" \
  [ "$(exec_of "$entry")" = '"/usr/bin/vornex" --choose-folder %f' ]
for action in "file-manager/actions/$app_id.desktop" "Thunar/sendto/$app_id.desktop"; do
  check "$action runs vornex on the folder: $(exec_of "$root/usr/share/$action")" \
    [ "$(exec_of "$root/usr/share/$action")" = '"/usr/bin/vornex" %f' ]
done
for action in "file-manager/actions/$app_id-tree.desktop" "Thunar/sendto/$app_id-tree.desktop"; do
  check "$action runs vornex on the folder's tree: $(exec_of "$root/usr/share/$action")" \
    [ "$(exec_of "$root/usr/share/$action")" = '"/usr/bin/vornex" --recursive %f' ]
done
menu="$root/usr/share/kio/servicemenus/$app_id.desktop"
check "the service menu's two actions run vornex on the folder and on its tree: $(exec_of "$menu" | tr '\n' ' ')" \
  [ "$(exec_of "$menu")" = $'"/usr/bin/vornex" %f\n"/usr/bin/vornex" --recursive %f' ]
check "the Nemo action runs vornex on the folder" \
  [ "$(exec_of "$root/usr/share/nemo/actions/$app_id.nemo_action")" = '"/usr/bin/vornex" %F' ]
check "the Nemo action for the tree runs vornex on the folder's tree" \
  [ "$(exec_of "$root/usr/share/nemo/actions/$app_id-tree.nemo_action")" = '"/usr/bin/vornex" --recursive %F' ]
folder="$work/dwg \$(touch pwned); \`touch pwned\` 'x'"
mkdir -p "$folder"
printf 'drawing\r\n' >"$folder/A1.asc"
(cd "$work" && exec "$root/usr/bin/vornex" "$folder") >"$work/vornex.log" 2>&1 &
app=$!
if focus_window 'CGM' 10 "$app"; then
  check "the dialog runs in the folder" [ "$(readlink "/proc/$app/cwd")" = "$folder" ]
  xdotool key Return
  # The folder's path holds spaces, which I-Deas does not take: told after writing, answered.
  check "a folder I-Deas will not take is told" focus_window '^vornex$' 10 "$app"
  xdotool key Return
  check "and ends after writing" ended "$app"
  check "vornex.prg in the folder" grep -q "^K: N \"$folder/A1.asc\"" "$folder/vornex.prg"
else
  check "the dialog came up on the folder: $(cat "$work/vornex.log")" false
fi
check "nothing ran the folder's name beside it" [ ! -e "$work/pwned" ]
check "nothing ran the folder's name inside it" [ ! -e "$folder/pwned" ]

finish
