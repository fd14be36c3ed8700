#!/usr/bin/env bash
# The installer in a fresh Wine prefix, as offices use it, a table of rows run one after the
# other in the one prefix: silent for all users and for the current user (into a folder given
# with /D= that holds a space and Chinese), the same version again and a newer one over each, an
# install for one user beside one for all, each silent uninstall, and the exit code of each,
# with 740 where an account that is no administrator asks for all users and 1 for a cancel. Each install is checked
# where Windows reads it: the files, the uninstall entry and the verbs in the registry's view of
# the programs that read them, the Start-menu entry; the verbs' command lines, run as Explorer
# runs them on a folder with a space and Chinese characters, write vornex.prg there; each
# uninstall takes back every file and key its mode added, and leaves the user's vornex.prg. The
# prefix is the Windows WINEARCH makes: win32, or win64 by default where wine64 is installed.
# Usage: InstallerUnderWineTest.sh WINE SETUP.EXE VERSION NEWER-SETUP.EXE NEWER-VERSION
#        LIMITED-ACCOUNT-SETUP.EXE
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
wine=$1
setup=$(realpath "$2")
version=$3
newer_setup=$(realpath "$4")
newer_version=$5
limited_setup=$(realpath "$6")
wineserver="$(dirname "$wine")/wineserver"
work=$(mktemp -d)
. "$(dirname "$0")/../support/XSession.sh"
started=$(date +%s)

# A prefix and a home of the test's own; Wine makes no menu entries of the Start menu's outside it.
# A Chinese system: ANSI code page 936, which holds the folders' names.
export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all
# Nor does it offer to fetch its .NET and HTML engines, which nothing here needs.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml=" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
mkdir -p "$HOME"
"$wine" wineboot --init >"$work/boot.log" 2>&1
"$wineserver" -w
[ -d "$WINEPREFIX/drive_c" ] || { cat "$work/boot.log"; skip "Wine made no prefix"; }
# Paths between the systems, as a fresh prefix maps its drives (C: its drive_c, Z: the root),
# here rather than through winepath: each Wine process costs seconds under emulation.
winpath() {  # an absolute Linux path
  local path=$1
  if [[ $path == "$WINEPREFIX/drive_c"* ]]; then
    path="C:${path#"$WINEPREFIX/drive_c"}"
  else
    path="Z:$path"
  fi
  echo "${path//\//\\}"
}
unixpath() {  # a path on C: or Z:
  local path=${1//\\//}
  case ${path:0:2} in
    [Cc]:) echo "$WINEPREFIX/drive_c${path:2}" ;;
    [Zz]:) echo "${path:2}" ;;
    *) "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r' ;;
  esac
}

# What the prefix holds: its files, and its registry's keys. Wine's own bookkeeping (the fonts,
# performance counters and network cards it keeps up to date, the user's shell folders it fills
# in as they are first asked for) changes by itself and is left out.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows/temp -prune -o -path '*/Temp' -prune -o \
    -path '*/AppData/Local/Microsoft' -prune -o -print | LC_ALL=C sort)
  sed -n 's/^\(\[[^]]*\]\).*/\1/p' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" |
    grep -v -e '^\[Software\\\\Wine' -e Fonts -e Perflib -e DynData -e NetworkCards \
      -e 'Explorer\\\\Shell Folders' -e 'Explorer\\\\User Shell Folders' | LC_ALL=C sort
}
# The folders a user's programs go in are there, as on Windows 10; an uninstall leaves them.
user_profile=$(unixpath "$("$wine" cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')")
local_appdata=$("$wine" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
mkdir -p "$(unixpath "$local_appdata")/Programs" "$(unixpath "$local_appdata")/我的 程序"
# So are the user's keys that Windows always has and a bare prefix lacks: an uninstall takes back
# what it added below them, never them.
printf 'reg add "%s" /f\r\n' 'HKCU\Software\Classes' \
  'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' >"$work/keys.bat"
"$wine" cmd /c "$(winpath "$work/keys.bat")" >/dev/null 2>&1
"$wineserver" -w
snapshot >"$work/before"

# Which Windows this is, and which the installer is for. On 64-bit Windows a 32-bit installer
# installs into "Program Files (x86)", and its machine keys go to the registry's 32-bit view,
# which the 64-bit one shows under WOW6432Node; the folder verbs are in Classes, which both views
# share, and a user's keys are the user's in both. Every key is read as the 64-bit system's own
# programs (Explorer, the uninstall list) read it.
windows64=false
[ -d "$WINEPREFIX/drive_c/windows/syswow64" ] && windows64=true
pe=$(od -An -t u4 -j 60 -N 4 "$setup" | tr -d ' ')
setup32=false
[ "$(od -An -t x2 -j $((pe + 4)) -N 2 "$setup" | tr -d ' ')" = 014c ] && setup32=true
all_dir='C:\Program Files\vornex'
machine_software='HKLM\Software'
view=()
if $windows64; then
  view=(/reg:64)
  if $setup32; then
    all_dir='C:\Program Files (x86)\vornex'
    machine_software='HKLM\Software\WOW6432Node'
  fi
fi
echo "a $($setup32 && echo 32 || echo 64)-bit installer on $($windows64 && echo 64 || echo 32)-bit Windows"
# Each prefix costs minutes under emulation. What differs with the Windows and the installer's
# width is where things go, which every prefix shows (each mode's install, its verbs, a newer
# version over it, each uninstall); the rest is the installer's own logic, the same in each, and
# runs in the 32-bit prefix, or wherever INSTALLER_ROWS=all asks for it.
all_rows=false
{ ! $windows64 || [ "${INSTALLER_ROWS:-}" = all ]; } && all_rows=true

# The registry as the programs that read it see it, in the 64-bit system's view: every value
# below the keys the installer writes, exported by Wine's reg.exe in one go after each step (one
# Wine process, not one a value: each costs seconds under emulation), one line each,
# KEY<TAB>NAME<TAB>DATA, NAME empty for a key's default value and DATA as reg query shows it.
read_registry() {
  local key i=0
  rm -f "$work"/export-*.reg
  for key in "$(uninstall_key all)" "$(uninstall_key user)" 'HKLM\Software\Classes\Directory' \
    'HKCU\Software\Classes\Directory'; do
    printf 'reg export "%s" "%s\\export-%s.reg" /y %s\r\n' "$key" "$(winpath "$work")" "$i" "${view[*]}"
    i=$((i + 1))
  done | iconv -f UTF-8 -t CP936 >"$work/export.bat"
  "$wine" cmd /c "$(winpath "$work/export.bat")" >/dev/null 2>&1
  python3 - "$work"/export-*.reg >"$work/registry.tsv" <<'PARSE'
import re, sys
roots = {"HKEY_LOCAL_MACHINE": "HKLM", "HKEY_CURRENT_USER": "HKCU"}
for path in sys.argv[1:]:
    try:
        text = open(path, "rb").read().decode("utf-16")
    except FileNotFoundError:
        continue
    key = None
    for line in text.splitlines():
        if line.startswith("[") and line.endswith("]"):
            root, _, rest = line[1:-1].partition("\\")
            key = roots.get(root, root) + "\\" + rest
            print(f"{key.lower()}\t\x01\t")
            continue
        match = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
        if key is None or not match:
            continue
        name = "" if match.group(1) == "@" else re.sub(r"\\(.)", r"\1", match.group(2))
        data = match.group(3)
        if data.startswith('"'):
            data = re.sub(r"\\(.)", r"\1", data[1:-1])
        elif data.startswith("dword:"):
            data = hex(int(data[6:], 16))
        print(f"{key.lower()}\t{name}\t{data}")
PARSE
}
reg_value() {  # reg_value KEY NAME (empty NAME: the key's default value): its data
  # Through the environment, where awk reads no escapes into the keys' backslashes.
  KEY=${1,,} NAME=$2 awk -F '\t' '$1 == ENVIRON["KEY"] && $2 == ENVIRON["NAME"] { print $3 }' "$work/registry.tsv"
}
has_key() { KEY=${1,,} awk -F '\t' '$1 == ENVIRON["KEY"] { found = 1 } END { exit !found }' "$work/registry.tsv"; }
lacks_key() { ! has_key "$1"; }

# The places of each mode: the uninstall entry, the verbs, the Start-menu entry.
uninstall_key() {  # uninstall_key MODE
  if [ "$1" = all ]; then
    echo "$machine_software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\vornex"
  else
    echo 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\vornex'
  fi
}
classes() { [ "$1" = all ] && echo 'HKLM\Software\Classes' || echo 'HKCU\Software\Classes'; }
verb_keys() {  # verb_keys ROOT: the four verbs under a classes root
  local root=$1
  echo "$root\\Directory\\shell\\vornex" "$root\\Directory\\Background\\shell\\vornex" \
    "$root\\Directory\\shell\\vornexTree" "$root\\Directory\\Background\\shell\\vornexTree"
}
shortcut_of() {
  if [ "$1" = all ]; then
    echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/vornex.lnk"
  else
    echo "$user_profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/vornex.lnk"
  fi
}

# start_installer SETUP ARGS...: writes the batch file that runs it through cmd, which hands it
# its command line as written (NSIS takes /D= only unquoted, and Wine would quote an argument that
# holds a space), and keeps its exit code whole: a Linux process's status has 8 bits, 740 has more.
start_installer() {
  local line
  line="\"$(winpath "$1")\""
  shift
  for arg in "$@"; do line+=" $arg"; done
  rm -f "$work/status.txt"
  printf '@%s\r\n@echo %%errorlevel%%>"%s"\r\n' "$line" "$(winpath "$work")\status.txt" |
    iconv -f UTF-8 -t CP936 >"$work/install.bat"
}
installer_status() { status=$(tr -d '\r\n ' <"$work/status.txt" 2>/dev/null); status=${status:-none}; }

# install LABEL SETUP ARGS...: runs an installer; sets $status.
install() {
  local label=$1 program=$2
  shift 2
  start_installer "$program" "$@"
  "$wine" cmd /c "$(winpath "$work/install.bat")"
  "$wineserver" -w
  installer_status
  read_registry
  echo "$label: exit code $status"
}

# expect_installed LABEL MODE WINDIR VERSION: everything the mode's install puts where Windows
# reads it, naming the programs in WINDIR.
expect_installed() {
  local label=$1 mode=$2 dir=$3 want=$4 key exe
  local unixdir
  unixdir=$(unixpath "$dir")
  exe="$dir\\vornex.exe"
  for file in vornex.exe vornexgen.exe LICENSE.txt 使用说明.txt uninstall.exe; do
    check "$label: $file in $dir" [ -s "$unixdir/$file" ]
  done
  local shortcut
  shortcut=$(shortcut_of "$mode")
  check "$label: the Start-menu entry, $shortcut" [ -s "$shortcut" ]
  check "$label: which starts this vornex, asking for the folder" python3 -c '
import sys
link = open(sys.argv[1], "rb").read().lower()
exe = sys.argv[2].lower()
named = exe.encode("utf-16-le") in link or exe.encode("gbk") in link
sys.exit(0 if "--choose-folder".encode("utf-16-le") in link and named else 1)
' "$shortcut" "$exe"
  key=$(uninstall_key "$mode")
  local row
  for row in "DisplayName|vornex" "DisplayVersion|$want" "DisplayIcon|$exe" "InstallLocation|$dir" \
    "UninstallString|\"$dir\\uninstall.exe\"" "QuietUninstallString|\"$dir\\uninstall.exe\" /S" \
    "NoModify|0x1" "NoRepair|0x1"; do
    local got
    got=$(reg_value "$key" "${row%%|*}")
    check "$label: $key ${row%%|*} is ${row#*|}: $got" [ "$got" = "${row#*|}" ]
  done
  check "$label: the uninstall entry names a publisher" [ -n "$(reg_value "$key" Publisher)" ]
  local size installed_kib
  size=$(($(reg_value "$key" EstimatedSize)))
  installed_kib=$(du -sk --apparent-size "$unixdir" | cut -f1)
  check "$label: and the installed size, $size KiB (du: $installed_kib)" \
    test "$size" -gt 0 -a "$size" -le "$((installed_kib + 8))"
  local verbs
  read -r -a verbs <<<"$(verb_keys "$(classes "$mode")")"
  for key in "${verbs[@]}"; do
    local name=生成vornex.prg placeholder=%1 flag=
    [[ $key == *Tree ]] && name='生成vornex.prg（含子文件夹）' flag='--recursive '
    [[ $key == *Background* ]] && placeholder=%V
    check "$label: $key is \"$name\"" [ "$(reg_value "$key" "")" = "$name" ]
    check "$label: with the icon" [ "$(reg_value "$key" Icon)" = "$exe" ]
    check "$label: and runs \"$exe\" $flag\"$placeholder\": $(reg_value "$key\\command" "")" \
      [ "$(reg_value "$key\\command" "")" = "\"$exe\" $flag\"$placeholder\"" ]
  done
}

# expect_gone LABEL MODE WINDIR: none of the mode's files and keys is left.
expect_gone() {
  local label=$1 mode=$2 dir=$3 key
  check "$label: the program's folder goes" [ ! -e "$(unixpath "$dir")" ]
  check "$label: and the Start-menu entry" [ ! -e "$(shortcut_of "$mode")" ]
  key=$(uninstall_key "$mode")
  check "$label: and the uninstall entry $key" lacks_key "$key"
  local verbs
  read -r -a verbs <<<"$(verb_keys "$(classes "$mode")")"
  for key in "${verbs[@]}"; do
    check "$label: and the verb $key" lacks_key "$key"
  done
}

# uninstall LABEL MODE: runs the mode's quiet uninstall string, as deployment tools do.
uninstall() {
  local label=$1 mode=$2 quiet program
  quiet=$(reg_value "$(uninstall_key "$mode")" QuietUninstallString)
  program=$(sed -n 's/^"\([^"]*\)" \/S$/\1/p' <<<"$quiet")
  if [ -z "$program" ]; then
    fail "$label: the quiet uninstall string is the uninstaller with /S: $quiet"
    return
  fi
  "$wine" "$(unixpath "$program")" /S
  status=$?
  # The uninstaller runs on from a copy of itself, so that it can remove the original.
  "$wineserver" -w
  read_registry
  check "$label: the silent uninstall ends with 0: $status" [ "$status" -eq 0 ]
}

# How many uninstall entries and Start-menu entries there are of vornex, in both modes.
count_entries() {
  local count=0 mode
  for mode in all user; do
    has_key "$(uninstall_key "$mode")" && count=$((count + 1))
    [ -e "$(shortcut_of "$mode")" ] && count=$((count + 10))
  done
  echo "$count"
}

# A verb runs its command line with %1 or %V put in for the folder, as Explorer does: the
# program, its flag if it has one, then the folder as one argument.
run_verb() {  # run_verb KEY FOLDER: starts the verb's command on FOLDER; sets $app
  local command placeholder program flag winfolder
  command=$(reg_value "$1\\command" "")
  placeholder=$(sed -n 's/^"[^"]*" \(--recursive \)\{0,1\}"\(%[1V]\)"$/\2/p' <<<"$command")
  flag=$(sed -n 's/^"[^"]*" \(--recursive\) .*$/\1/p' <<<"$command")
  program=$(sed -n 's/^"\([^"]*\)" .*$/\1/p' <<<"$command")
  winfolder=$(winpath "$2")
  [ -n "$placeholder" ] && [ -n "$program" ] && [ -n "$winfolder" ] || return 1
  (cd / && exec "$wine" "$(unixpath "$program")" ${flag:+"$flag"} "$winfolder") >"$work/verb.log" 2>&1 &
  app=$!
}
short_form() { "$wine" winepath -s "$(winpath "$1")" 2>/dev/null | tr -d '\r'; }
title='CGM转换文件生成程序'

# use_verb LABEL KEY FOLDER: the verb at KEY, as Explorer runs it on FOLDER, writes its file.
use_verb() {
  local label=$1 verb=$2 folder=$3
  mkdir -p "$folder/子 sub"
  printf 'drawing\r\n' >"$folder/A1.asc"
  printf 'drawing\r\n' >"$folder/子 sub/B1.asc"
  if ! run_verb "$verb" "$folder"; then
    fail "$label: the verb's command line is not the program and its folder"
    return
  fi
  if ! focus_window "$title" 60; then
    fail "$label: the dialog did not come up ($(cat "$work/verb.log"))"
    kill "$app" 2>/dev/null
    return
  fi
  xdotool key Return
  wait_for_file "$folder/vornex.prg"
  # The folder's name holds a space and Chinese, which I-Deas does not take: its short form.
  local expected below
  expected="$(short_form "$folder")\\A1.asc"
  check "$label: the verb writes vornex.prg in the folder clicked on" \
    env LC_ALL=C grep -qF "K: N \"$(printf '%s' "$expected" | iconv -f UTF-8 -t CP936)\"" "$folder/vornex.prg"
  below="K: N \"$(short_form "$folder/子 sub" | iconv -f UTF-8 -t CP936)\\B1.asc\""
  if [[ $verb == *Tree ]]; then
    check "$label: and the subfolder's drawing, by the short form of each folder" \
      env LC_ALL=C grep -qF "$below" "$folder/vornex.prg"
    # The box that says what the tree's file holds.
    check "$label: the box that says what was written" focus_window '^vornex$' 60
    xdotool key Return
  else
    check "$label: but not the subfolder's" env LC_ALL=C sh -c '! grep -qF "$1" "$2"' sh "$below" "$folder/vornex.prg"
  fi
  check "$label: and the program ends" ended "$app"
}

# --- all users ---------------------------------------------------------------------------------
install "all users" "$setup" /S /AllUsers
check "all users: the silent install ends with 0: $status" [ "$status" -eq 0 ]
expect_installed "all users" all "$all_dir" "$version"
read -r -a verbs <<<"$(verb_keys 'HKLM\Software\Classes')"
for verb in "${verbs[@]}"; do
  label=${verb##*Directory\\}
  folder="$work/图纸 ${label%%\\*}"
  [[ $verb == *Tree ]] && folder="$work/图纸树 ${label%%\\*}"
  use_verb "all users, $label" "$verb" "$folder"
done
if $all_rows; then
  # An administrator's plain /S is for all users too.
  install "all users, the same version again" "$setup" /S
  check "the same version again ends with 0: $status" [ "$status" -eq 0 ]
  expect_installed "the same version again" all "$all_dir" "$version"
  check "one uninstall entry and one Start-menu entry: $(count_entries)" [ "$(count_entries)" = 11 ]
fi
install "all users, a newer version" "$newer_setup" /S /AllUsers
check "a newer version ends with 0: $status" [ "$status" -eq 0 ]
expect_installed "a newer version over it" all "$all_dir" "$newer_version"
check "still one of each: $(count_entries)" [ "$(count_entries)" = 11 ]

# --- the current user as well, into a folder given with /D= ------------------------------------
user_dir="$local_appdata\\我的 程序\\vornex"
install "the current user" "$setup" /S /CurrentUser "/D=$user_dir"
check "the current user: the silent install ends with 0: $status" [ "$status" -eq 0 ]
expect_installed "the current user" user "$user_dir" "$version"
check "beside the install for all users, each with its own entries: $(count_entries)" \
  [ "$(count_entries)" = 22 ]
# Windows reads the user's classes over the machine's, and the keys are the same in both modes: a
# folder's menu shows one verb of each name, the user's own. Wine's HKEY_CLASSES_ROOT is the
# machine's classes alone, so the user's verb is run from its own key.
use_verb "the current user, its folder verb" 'HKCU\Software\Classes\Directory\shell\vornex' "$work/用户 shell"
if $all_rows; then
  use_verb "the current user, its tree verb" 'HKCU\Software\Classes\Directory\Background\shell\vornexTree' "$work/用户树 shell"
  install "the current user, the same version again" "$setup" /S /CurrentUser
  check "again for the current user ends with 0: $status" [ "$status" -eq 0 ]
  expect_installed "again for the current user, in the same folder" user "$user_dir" "$version"
  check "still one of each in each mode: $(count_entries)" [ "$(count_entries)" = 22 ]
fi
uninstall "the current user's uninstall" user
expect_gone "the current user's uninstall" user "$user_dir"
expect_installed "the install for all users stays" all "$all_dir" "$newer_version"
uninstall "all users' uninstall" all
expect_gone "all users' uninstall" all "$all_dir"
check "the user's vornex.prg stays" [ -s "$work/图纸 shell/vornex.prg" ]
snapshot >"$work/after"
check "nothing either added is left, and nothing else went: $(diff "$work/before" "$work/after" | tr '\n' ' ')" \
  cmp -s "$work/before" "$work/after"

if $all_rows; then
  # --- an account that is no administrator -------------------------------------------------------
  install "a limited account asking for all users" "$limited_setup" /S /AllUsers
  check "a limited account asking for all users ends with 740: $status" [ "$status" -eq 740 ]
  snapshot >"$work/after"
  check "and nothing is written: $(diff "$work/before" "$work/after" | tr '\n' ' ')" \
    cmp -s "$work/before" "$work/after"
  install "a limited account" "$limited_setup" /S
  check "a limited account's install ends with 0: $status" [ "$status" -eq 0 ]
  expect_installed "a limited account, for itself" user "$local_appdata\\Programs\\vornex" "$version"
  check "and nothing for all users" lacks_key "$(uninstall_key all)"
  uninstall "a limited account's uninstall" user
  expect_gone "a limited account's uninstall" user "$local_appdata\\Programs\\vornex"
  snapshot >"$work/after"
  check "nothing it added is left: $(diff "$work/before" "$work/after" | tr '\n' ' ')" \
    cmp -s "$work/before" "$work/after"

  # --- cancelled: its first page, and Esc ---------------------------------------------------------
  # Started by Wine itself: 1 fits in a Linux process's status. The caption ends in a space.
  "$wine" "$limited_setup" >"$work/cancel.log" 2>&1 &
  installer=$!
  if check "the installer's window comes up" focus_window "^vornex $version 安装" 120; then
    xdotool key Escape
  fi
  for _ in $(seq 600); do kill -0 "$installer" 2>/dev/null || break; sleep 0.1; done
  kill "$installer" 2>/dev/null
  wait "$installer"
  status=$?
  "$wineserver" -w
  check "cancelled, it ends with 1: $status" [ "$status" -eq 1 ]
  snapshot >"$work/after"
  check "and it leaves nothing: $(diff "$work/before" "$work/after" | tr '\n' ' ')" \
    cmp -s "$work/before" "$work/after"
fi

echo "the rows took $(($(date +%s) - started)) s"
"$wineserver" -k 2>/dev/null
finish
