#!/usr/bin/env bash
# The installer's round trip in a fresh Wine prefix: a silent install puts the programs, the
# Start-menu entry, the folder verbs and the uninstall entry where Windows reads them; the verbs'
# command lines, run as Explorer runs them on a folder with a space and Chinese characters, write
# vornex.prg there; the quiet uninstall string takes back every file and key, and leaves the
# user's vornex.prg. The prefix is the Windows WINEARCH makes: win32, or win64 by default where
# wine64 is installed. Usage: InstallerUnderWineTest.sh WINE SETUP.EXE VERSION
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
wine=$1
setup=$(realpath "$2")
version=$3
wineserver="$(dirname "$wine")/wineserver"
work=$(mktemp -d)
. "$(dirname "$0")/../support/XSession.sh"

# A prefix and a home of the test's own; Wine makes no menu entries of the Start menu's outside it.
# A Chinese system: ANSI code page 936, which holds the folders' names.
export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all
# Nor does it offer to fetch its .NET and HTML engines, which nothing here needs.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml=" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
mkdir -p "$HOME"
"$wine" wineboot --init >"$work/boot.log" 2>&1
"$wineserver" -w
[ -d "$WINEPREFIX/drive_c" ] || { cat "$work/boot.log"; skip "Wine made no prefix"; }

# What the prefix holds: its files, and its registry's keys. Wine's own bookkeeping (the fonts,
# performance counters and network cards it keeps up to date) changes by itself and is left out.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./users -prune -o -path ./windows/temp -prune -o -print |
    LC_ALL=C sort)
  sed -n 's/^\(\[[^]]*\]\).*/\1/p' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" |
    grep -v -e '^\[Software\\\\Wine' -e Fonts -e Perflib -e DynData -e NetworkCards | LC_ALL=C sort
}
snapshot >"$work/before"

# Which Windows this is, and which the installer is for. On 64-bit Windows a 32-bit installer
# installs into "Program Files (x86)", and its machine keys go to the registry's 32-bit view,
# which the 64-bit one shows under WOW6432Node; the folder verbs are in Classes, which both views
# share. Every key is read as the 64-bit system's own programs (Explorer, the uninstall list)
# read it.
windows64=false
[ -d "$WINEPREFIX/drive_c/windows/syswow64" ] && windows64=true
pe=$(od -An -t u4 -j 60 -N 4 "$setup" | tr -d ' ')
setup32=false
[ "$(od -An -t x2 -j $((pe + 4)) -N 2 "$setup" | tr -d ' ')" = 014c ] && setup32=true
windir='C:\Program Files\vornex'
machine_software='HKLM\Software'
view=()
if $windows64; then
  view=(/reg:64)
  if $setup32; then
    windir='C:\Program Files (x86)\vornex'
    machine_software='HKLM\Software\WOW6432Node'
  fi
fi
echo "a $($setup32 && echo 32 || echo 64)-bit installer on $($windows64 && echo 64 || echo 32)-bit Windows: $windir"

# reg prints in the console's code page, 936 here.
reg_value() {  # reg_value KEY NAME (empty NAME: the key's default value): its data
  local args=(/v "$2")
  [ -n "$2" ] || args=(/ve)
  "$wine" reg query "$1" "${args[@]}" "${view[@]}" 2>/dev/null | iconv -f CP936 -t UTF-8 |
    tr -d '\r' | sed -n 's/^    [^ ].*    REG_[A-Z_]*    \(.*\)$/\1/p'
}

"$wine" "$setup" /S
status=$?
"$wineserver" -w
check "the silent install succeeds" [ "$status" -eq 0 ]

program_files=$("$wine" winepath -u "$windir" 2>/dev/null | tr -d '\r')
for file in vornex.exe vornexgen.exe LICENSE.txt 使用说明.txt uninstall.exe; do
  check "it installs $file" [ -s "$program_files/$file" ]
done
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/vornex.lnk"
check "it adds the Start-menu entry" [ -s "$shortcut" ]
check "which starts vornex asking for the folder" python3 -c '
import sys
link = open(sys.argv[1], "rb").read()
sys.exit(0 if "--choose-folder".encode("utf-16-le") in link and b"vornex.exe" in link.lower() else 1)
' "$shortcut"

exe="$windir\vornex.exe"
folder_verb='HKLM\Software\Classes\Directory\shell\vornex'
background_verb='HKLM\Software\Classes\Directory\Background\shell\vornex'
folder_tree_verb='HKLM\Software\Classes\Directory\shell\vornexTree'
background_tree_verb='HKLM\Software\Classes\Directory\Background\shell\vornexTree'
verbs=("$folder_verb" "$background_verb" "$folder_tree_verb" "$background_tree_verb")
uninstall="$machine_software\Microsoft\Windows\CurrentVersion\Uninstall\vornex"
{
  for key in "${verbs[@]}"; do
    for name in "" Icon; do echo "$key ${name:-(default)} = $(reg_value "$key" "$name")"; done
    echo "$key\\command (default) = $(reg_value "$key\\command" "")"
  done
  for name in DisplayName DisplayVersion Publisher DisplayIcon InstallLocation UninstallString \
    QuietUninstallString NoModify NoRepair EstimatedSize; do
    echo "$uninstall $name = $(reg_value "$uninstall" "$name")"
  done
} >"$work/registry"
cat "$work/registry"
expect_value() {  # expect_value KEY NAME DATA
  check "$1 $2 is $3" grep -qxF "$1 $2 = $3" "$work/registry"
}
for key in "$folder_verb" "$background_verb"; do
  expect_value "$key" "(default)" "生成vornex.prg"
  expect_value "$key" Icon "$exe"
done
for key in "$folder_tree_verb" "$background_tree_verb"; do
  expect_value "$key" "(default)" "生成vornex.prg（含子文件夹）"
  expect_value "$key" Icon "$exe"
done
expect_value "$folder_verb\\command" "(default)" "\"$exe\" \"%1\""
expect_value "$background_verb\\command" "(default)" "\"$exe\" \"%V\""
expect_value "$folder_tree_verb\\command" "(default)" "\"$exe\" --recursive \"%1\""
expect_value "$background_tree_verb\\command" "(default)" "\"$exe\" --recursive \"%V\""
expect_value "$uninstall" DisplayName vornex
expect_value "$uninstall" DisplayVersion "$version"
expect_value "$uninstall" DisplayIcon "$exe"
expect_value "$uninstall" InstallLocation "$windir"
expect_value "$uninstall" UninstallString "\"$windir\\uninstall.exe\""
expect_value "$uninstall" QuietUninstallString "\"$windir\\uninstall.exe\" /S"
expect_value "$uninstall" NoModify 0x1
check "the uninstall entry names a publisher" [ -n "$(reg_value "$uninstall" Publisher)" ]
size=$(($(sed -n "s/^.* EstimatedSize = //p" "$work/registry")))
installed_kib=$(du -sk --apparent-size "$program_files" | cut -f1)
check "and the installed size, $size KiB (du: $installed_kib)" \
  test "$size" -gt 0 -a "$size" -le "$((installed_kib + 8))"

# A verb runs its command line with %1 or %V put in for the folder, as Explorer does: the
# program, its flag if it has one, then the folder as one argument.
run_verb() {  # run_verb KEY FOLDER: starts the verb's command on FOLDER; sets $app
  local command placeholder program flag winfolder
  command=$(reg_value "$1\\command" "")
  placeholder=$(sed -n 's/^"[^"]*" \(--recursive \)\{0,1\}"\(%[1V]\)"$/\2/p' <<<"$command")
  flag=$(sed -n 's/^"[^"]*" \(--recursive\) .*$/\1/p' <<<"$command")
  program=$(sed -n 's/^"\([^"]*\)" .*$/\1/p' <<<"$command")
  winfolder=$("$wine" winepath -w "$2" 2>/dev/null | tr -d '\r')
  [ -n "$placeholder" ] && [ -n "$program" ] && [ -n "$winfolder" ] || return 1
  (cd / && exec "$wine" "$("$wine" winepath -u "$program" 2>/dev/null | tr -d '\r')" \
    ${flag:+"$flag"} "$winfolder") >"$work/verb.log" 2>&1 &
  app=$!
}
short_form() { "$wine" winepath -s "$("$wine" winepath -w "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null | tr -d '\r'; }
title='CGM转换文件生成程序'
for verb in "${verbs[@]}"; do
  label=${verb##*Directory\\}
  folder="$work/图纸 ${label%%\\*}"
  [[ $verb == *Tree ]] && folder="$work/图纸树 ${label%%\\*}"
  mkdir -p "$folder/子 sub"
  printf 'drawing\r\n' >"$folder/A1.asc"
  printf 'drawing\r\n' >"$folder/子 sub/B1.asc"
  if ! run_verb "$verb" "$folder"; then
    fail "$label: the verb's command line is not the program and its folder"
    continue
  fi
  if ! focus_window "$title" 60; then
    fail "$label: the dialog did not come up ($(cat "$work/verb.log"))"
    kill "$app" 2>/dev/null
    continue
  fi
  xdotool key Return
  wait_for_file "$folder/vornex.prg"
  # The folder's name holds a space and Chinese, which I-Deas does not take: its short form.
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
done

uninstaller=$(reg_value "$uninstall" QuietUninstallString)
program=$(sed -n 's/^"\([^"]*\)" \/S$/\1/p' <<<"$uninstaller")
if [ -z "$program" ]; then
  fail "the quiet uninstall string is the uninstaller with /S: $uninstaller"
else
  "$wine" "$("$wine" winepath -u "$program" 2>/dev/null | tr -d '\r')" /S
  # The uninstaller runs on from a copy of itself, so that it can remove the original.
  "$wineserver" -w
  check "the uninstaller removes the program's folder" [ ! -e "$program_files" ]
  check "and the Start-menu entry" [ ! -e "$shortcut" ]
  for key in "${verbs[@]}" "$uninstall"; do
    check "and the key $key" sh -c '! "$@" >/dev/null 2>&1' sh "$wine" reg query "$key" "${view[@]}"
  done
  snapshot >"$work/after"
  check "nothing it added is left, and nothing else went: $(diff "$work/before" "$work/after" | tr '\n' ' ')" \
    cmp -s "$work/before" "$work/after"
  check "the user's vornex.prg stays" [ -s "$work/图纸 shell/vornex.prg" ]
fi

"$wineserver" -k 2>/dev/null
finish
