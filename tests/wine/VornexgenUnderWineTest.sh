#!/usr/bin/env bash
# vornexgen.exe under Wine on the sample drawings: the same file the Linux build writes, but for
# the directory text (a Wine path such as Z:\...) and the backslashes, byte for byte with CR LF.
# Usage: VornexgenUnderWineTest.sh WINE VORNEXGEN.EXE DRAWINGS-DIR HOLDOPEN.EXE SHORTPATH.EXE
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
wine=$1
exe=$(realpath "$2")
samples=$3
holder=$(realpath "$4")
shortpath=$(realpath "$5")
export WINEDEBUG=-all

work=$(mktemp -d)
# One server for the test's many short runs, kept up till its end: between two runs a server
# going away as its last client ends resets the next one's connection ("recvmsg: Connection
# reset by peer"), which is Wine's, not the program's.
wineserver="$(dirname "$wine")/wineserver"
"$wineserver" -w
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT

cp -r "$samples" "$work/drawings"
dir=$(cd "$work/drawings" && "$wine" cmd /c cd | tr -d '\r')
out=$(LANG=en_US.UTF-8 "$wine" "$exe" "$dir" 2>"$work/err" | tr -d '\r')
status=$?
count=$(find "$work/drawings" -maxdepth 1 -iname '*.asc' | wc -l)
check "exit status 0" [ "$status" -eq 0 ]
check "one line naming the file and the count: $out" [ "$out" = "Wrote $dir\\vornex.prg with $count drawings." ]
check "on standard error only the short form of the name I-Deas does not take: $(cat "$work/err")" \
  grep -qx "vornexgen: the name 'B2 side view.asc' is written in its short form '[!-~]*', which I-Deas accepts" <(tr -d '\r' <"$work/err")

# The expected blocks, from the directory's own listing, in the order the file holds them.
written="$work/drawings/vornex.prg"
expected="$work/expected"
: >"$expected"
while IFS= read -r line; do
  case "$line" in
    'K: N "'*) name=${line#*\"} name=${name%\"} ;;
    *) continue ;;
  esac
  printf 'X: FY\r\nK: N "%s"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\n' "$name" >>"$expected"
done < <(tr -d '\r' <"$written")
printf 'E : END\r\nE : **** END OF SESSION ****\r\n' >>"$expected"
check "the file is blocks and trailer, byte for byte" cmp -s "$expected" "$written"
listed=$("$wine" "$exe" --long-names --print "$dir" 2>/dev/null | tr -d '\r' | sed -n 's/^K: N "\(.*\)"$/\1/p' | sort)
wanted=$(find "$work/drawings" -maxdepth 1 -iname '*.asc' -printf "$(printf '%s' "$dir" | sed 's/\\/\\\\/g')\\\\%f\n" | sort)
check "every .asc drawing, in any letter case, named by its Windows path" [ "$listed" = "$wanted" ]

# In Chinese where the console's code page is 936 (Wine takes it from the locale), in the
# console's code page; in English elsewhere.
out=$(LANG=zh_CN.UTF-8 "$wine" "$exe" "$dir" 2>/dev/null | iconv -f CP936 -t UTF-8 | tr -d '\r')
check "in Chinese on a Chinese system: $out" [ "$out" = "已写入 $dir\\vornex.prg，共 $count 张图纸。" ]
out=$(LANG=en_US.UTF-8 "$wine" "$exe" "$dir" 2>/dev/null | tr -d '\r')
check "in English elsewhere: $out" [ "$out" = "Wrote $dir\\vornex.prg with $count drawings." ]
"$wine" "$exe" --print "$dir" >"$work/printed" 2>/dev/null
check "--print gives the file's bytes, CR LF and all" cmp -s "$work/printed" "$work/drawings/vornex.prg"

# -o writes the same bytes elsewhere, the drawings named where they are: into a folder as
# vornex.prg, to a file by its name (a relative one the caller's, in Chinese under 936), and never
# together with --print.
mkdir "$work/out" "$work/出图"
out_dir=$(cd "$work/out" && "$wine" cmd /c cd | tr -d '\r')
out=$(LANG=en_US.UTF-8 "$wine" "$exe" -o "$out_dir" "$dir" 2>"$work/err" | tr -d '\r')
check "-o FOLDER writes FOLDER\\vornex.prg: $out $(cat "$work/err")" \
  [ "$out" = "Wrote $out_dir\\vornex.prg with $count drawings." ]
check "the same bytes as --print" cmp -s "$work/printed" "$work/out/vornex.prg"
out=$(cd "$work/出图" && LANG=zh_CN.UTF-8 "$wine" "$exe" --output=批量.prg "$dir" 2>"$work/err" |
  iconv -f CP936 -t UTF-8 | tr -d '\r')
check "-o with a relative Chinese name, from where it was given: $out" \
  cmp -s "$work/printed" "$work/出图/批量.prg"
LANG=en_US.UTF-8 "$wine" "$exe" --print -o "$out_dir" "$dir" >/dev/null 2>"$work/err"
status=$?
check "--print with -o is a usage error: $(tr -d '\r' <"$work/err" | head -n1)" [ "$status" -eq 2 ]

# Where the program file must never go: a drawing's name, existing or new, in any letter case; a
# device's name, which Windows keeps in every folder; a file's alternate data stream. Each is
# refused and says why, and nothing of the folder changes; -o "" is a usage error, -o - is
# --print.
snapshot() {
  (cd "$work/drawings" && find . -printf '%p %y %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort)
}
before=$(snapshot)
while IFS='|' read -r label target status_wanted said; do
  LANG=en_US.UTF-8 "$wine" "$exe" -o "$target" "$dir" >"$work/refused" 2>"$work/err"
  status=$?
  check "$label: status $status_wanted: $(tr -d '\r' <"$work/err")" [ "$status" -eq "$status_wanted" ]
  check "$label: says why" grep -qF -- "$said" <(tr -d '\r' <"$work/err")
  check "$label: nothing on standard output" [ ! -s "$work/refused" ]
  check "$label: nothing of the folder changed" [ "$(snapshot)" = "$before" ]
done <<ROWS
an existing drawing|$dir\A1.asc|1|a name that ends in .asc is a drawing's
a new drawing's name in capitals|$dir\NEW.ASC|1|a name that ends in .asc is a drawing's
a drawing's name that Windows drops the dot of|$dir\C3.asc.|1|a name that ends in .asc is a drawing's
a device's name|$dir\nul.prg|1|it is a device, not a regular file
a console's name|CON|1|it is a device, not a regular file
a drawing's data stream|$dir\C3.ASC:prg|1|it is an alternate data stream of a file
an empty name||2|the file name given to --output is empty
ROWS
LANG=en_US.UTF-8 "$wine" "$exe" -o - "$dir" >"$work/dash" 2>"$work/err"
status=$?
check "-o - is --print: status $status $(tr -d '\r' <"$work/err")" [ "$status" -eq 0 ]
check "-o - gives the file's bytes" cmp -s "$work/printed" "$work/dash"
check "-o - changes nothing" [ "$(snapshot)" = "$before" ]

# "D:\My Drawings\" typed in cmd arrives with a quote for its last backslash: the folder all the
# same.
rm -f "$written"
out=$(LANG=en_US.UTF-8 "$wine" "$exe" "$dir\"" 2>"$work/err" | tr -d '\r')
check "a trailing quote from cmd's quoting stands for the backslash: $out $(cat "$work/err")" \
  [ "$out" = "Wrote $dir\\vornex.prg with $count drawings." ]

# A name with a character the ANSI code page has no form for (an emoji, in any; 1252 here) is
# left out and told, never written with '?' for the character.
mkdir "$work/odd"
printf 'drawing\r\n' >"$work/odd/ok.asc"
printf 'drawing\r\n' >"$work/odd/a😀.asc"
odd=$(cd "$work/odd" && LC_ALL=C.UTF-8 "$wine" cmd /c cd | tr -d '\r')
out=$(LC_ALL=C.UTF-8 "$wine" "$exe" "$odd" 2>"$work/err" | tr -d '\r')
check "only the name the code page holds is written: $out" [ "$out" = "Wrote $odd\\vornex.prg with 1 drawing." ]
check "the other is left out and told: $(cat "$work/err")" \
  grep -q "^vornexgen: left out 'a?*\.asc': its name holds a character the system's code page has no form for" "$work/err"
check "and no '?' stands in the file" sh -c "! grep -q '?' '$work/odd/vornex.prg'"

# On a console, through the wide-character API, every character shows as it is, whatever the
# code pages: script gives Wine a terminal, which Wine makes the program's console.
command -v script >/dev/null || skip "missing script (util-linux)"
mkdir "$work/console"
for name in ok.asc 한.asc 图纸.asc; do printf 'drawing\r\n' >"$work/console/$name"; done
console=$(cd "$work/console" && "$wine" cmd /c cd | tr -d '\r')
on_console() {  # on_console LOCALE: what the terminal shows, without its control sequences
  LC_ALL=$1 script -qec "stty cols 500; $(printf '%q ' "$wine" "$exe" "$console")" /dev/null |
    sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r'
}
shown=$(on_console C.UTF-8)
check "a Western console shows the Korean name it left out: $shown" \
  grep -q "^vornexgen: left out '한\.asc': its name holds a character the system's code page" <<<"$shown"
check "and the Chinese one" grep -q "^vornexgen: left out '图纸\.asc'" <<<"$shown"
check "and what it wrote" grep -qxF "Wrote $console\vornex.prg with 1 drawing." <<<"$shown"
shown=$(on_console zh_CN.UTF-8)
check "a Chinese console, in Chinese: $shown" grep -q "^vornexgen: 没有列入“한\.asc”" <<<"$shown"
check "with the Chinese name written" grep -qxF "已写入 $console\vornex.prg，共 2 张图纸。" <<<"$shown"

# A full disk is told in Windows' own words, not the C run time's.
LANG=en_US.UTF-8 "$wine" "$exe" --print "$dir" >/dev/full 2>"$work/err"
check "--print into a full disk fails" [ $? -eq 1 ]
check "saying why in Windows' words: $(cat "$work/err")" \
  grep -Eq "^vornexgen: cannot write standard output: (Disk full|There is not enough space on the disk); nothing was changed" "$work/err"
LANG=en_US.UTF-8 "$wine" "$exe" "$dir" >/dev/full 2>"$work/err"
check "a report lost to a full disk is status 3" [ $? -eq 3 ]
check "and told on standard error: $(cat "$work/err")" \
  grep -Eq "^vornexgen: write error: (Disk full|There is not enough space on the disk); .*vornex.prg was written all the same" "$work/err"

# Another program holds vornex.prg open without sharing deletion, as I-Deas or an editor does:
# the user is told that, and what to do, in either language; the file stays as it was.
cp "$written" "$work/before"
mkfifo "$work/hold"
"$wine" "$holder" "$dir\\vornex.prg" <"$work/hold" >"$work/held" 2>&1 &
holding=$!
exec 9>"$work/hold"
for ((i = 0; i < 600; i++)); do grep -q held "$work/held" && break; sleep 0.1; done
check "another process holds vornex.prg open: $(cat "$work/held")" grep -q held "$work/held"
LANG=en_US.UTF-8 "$wine" "$exe" "$dir" >/dev/null 2>"$work/err"
check "a file held open is a failure" [ $? -eq 1 ]
said=$(tr -d '\r' <"$work/err")
check "told as such: $said" [ "$said" = "vornexgen: cannot replace $dir\\vornex.prg: it is open in another program; close it there (I-Deas, an editor) and try again (Sharing violation); nothing was changed" ]
LANG=zh_CN.UTF-8 "$wine" "$exe" "$dir" >/dev/null 2>"$work/err"
said=$(iconv -f CP936 -t UTF-8 <"$work/err" | tr -d '\r')
check "in Chinese: $said" grep -qF "vornexgen: 无法替换 $dir\\vornex.prg：它正在另一个程序中打开；请在那个程序（I-Deas、编辑器等）中关闭它，然后再试一次（" <<<"$said"
check "and the file stays as it was" cmp -s "$work/before" "$written"
exec 9>&-
wait "$holding"
check "the holder ended" [ $? -eq 0 ]

# Paths I-Deas does not take (a space, Chinese) are written in the short form Windows keeps for
# them, as GetShortPathNameW gives it; every other path as it is. Under the Chinese code page,
# where the names are in the file's code page: each row's folder and names, then line 2 of each
# block held against what the system says, read back through a program of its own.
in_chinese() { LC_ALL=zh_CN.UTF-8 "$wine" "$@"; }
short_path() {  # short_path WINDOWS-PATH: the system's short form (Wine takes arguments in UTF-8)
  in_chinese "$shortpath" "$1" | iconv -f CP936 -t UTF-8 | tr -d '\r'
}
short_rows=(
  "My Drawings|A1.asc;B 2.asc;图纸.asc"
  "plain|A1.asc;B 2.asc;图纸.asc"
  "plainer|A1.asc;B2.asc"
)
for row in "${short_rows[@]}"; do
  IFS='|' read -r folder names <<<"$row"
  mkdir "$work/$folder"
  IFS=';' read -ra list <<<"$names"
  for name in "${list[@]}"; do printf 'drawing\r\n' >"$work/$folder/$name"; done
  long=$(cd "$work/$folder" && in_chinese cmd /c cd | tr -d '\r')
  in_chinese "$exe" "$long" >/dev/null 2>"$work/err"
  check "$folder: written: $(iconv -f CP936 -t UTF-8 <"$work/err")" [ $? -eq 0 ]
  told=$(iconv -f CP936 -t UTF-8 <"$work/err" | tr -d '\r')
  paths=$(iconv -f CP936 -t UTF-8 <"$work/$folder/vornex.prg" | tr -d '\r' | sed -n 's/^K: N "\(.*\)"$/\1/p')
  expected_lines=0
  if [ "$folder" = "My Drawings" ]; then
    folder_form=$(short_path "$long")
    check "$folder: the folder's short form, $folder_form, is one I-Deas takes" \
      grep -qx '[!-~]*' <<<"$folder_form"
    check "$folder: and it is told" grep -qF "文件夹的路径 $long 以短名称 $folder_form 写入" <<<"$told"
    expected_lines=1
  else
    folder_form=$long
  fi
  for name in "${list[@]}"; do
    if grep -qx '[!-~]*' <<<"$name"; then
      want="$folder_form\\$name"
    else
      want="$folder_form\\$(short_path "$long\\$name" | sed 's/.*\\//')"
      check "$folder: $name's short form is told" grep -qF "名称“$name”以短名称“" <<<"$told"
      expected_lines=$((expected_lines + 1))
    fi
    check "$folder: $name is written as $want: $(tr '\n' ' ' <<<"$paths")" grep -qxF "$want" <<<"$paths"
    check "$folder: $want names the drawing" \
      sh -c "LC_ALL=zh_CN.UTF-8 \"\$1\" cmd /c \"if exist \$2 echo yes\" | grep -q yes" sh "$wine" "$want"
  done
  check "$folder: one line for each short form, no warning: $told" \
    [ "$(grep -c . <<<"$told")" -eq "$expected_lines" ]
  in_chinese "$exe" --long-names --print "$long" 2>"$work/err" | iconv -f CP936 -t UTF-8 |
    tr -d '\r' | sed -n 's/^K: N "\(.*\)"$/\1/p' >"$work/long"
  for name in "${list[@]}"; do
    check "$folder: --long-names writes $name as it is" grep -qxF "$long\\$name" "$work/long"
  done
  if [ "$folder" = plainer ]; then
    in_chinese "$exe" --long-names --print "$long" >"$work/long.prg" 2>/dev/null
    check "$folder: a file I-Deas takes whole is the same with or without --long-names" \
      cmp -s "$work/long.prg" "$work/$folder/vornex.prg"
  else
    check "$folder: --long-names warns of what I-Deas does not take" \
      grep -q "^vornexgen: 警告" < <(iconv -f CP936 -t UTF-8 <"$work/err")
  fi
done

# A folder bind-mounted beside its original is one folder to Windows too, by the volume and file
# index Wine gives: walked once, and told.
mkdir -p "$work/tree/sub" "$work/tree/x"
printf 'drawing\r\n' >"$work/tree/sub/S1.asc"
if [ "$(id -u)" -eq 0 ] && mount --bind "$work/tree/sub" "$work/tree/x" 2>"$work/err"; then
  tree=$(cd "$work/tree" && "$wine" cmd /c cd | tr -d '\r')
  LANG=en_US.UTF-8 "$wine" "$exe" -r "$tree" >/dev/null 2>"$work/err"
  status=$?
  umount "$work/tree/x"
  check "a bind mount beside its original: written" [ "$status" -eq 0 ]
  check "its drawing listed once: $(grep -c '^K: N "' "$work/tree/vornex.prg")" \
    [ "$(grep -c '^K: N "' "$work/tree/vornex.prg")" -eq 1 ]
  check "and the folder told: $(cat "$work/err")" \
    grep -q "^vornexgen: the folder '\(sub\|x\)' was reached before by another path" "$work/err"
elif [ "${CI:-}" = true ]; then
  fail "a bind mount beside its original: cannot mount here: $(cat "$work/err")"
else
  echo "SKIP: a bind mount beside its original needs root and mount: $(cat "$work/err")"
fi

# Failures say why and change nothing.
"$wine" "$exe" --bogus >/dev/null 2>"$work/err"
check "an unknown option is a usage error" [ $? -eq 2 ]
"$wine" "$exe" "$dir\\missing" >/dev/null 2>"$work/err"
check "a missing directory fails" [ $? -eq 1 ]
check "and says so" grep -q "^vornexgen: cannot enter the directory" "$work/err"
cp "$written" "$work/before"
"$wine" attrib +r "$dir\\vornex.prg" >/dev/null 2>&1
"$wine" "$exe" "$dir" >/dev/null 2>"$work/err"
check "a read-only vornex.prg is a failure" [ $? -eq 1 ]
check "with the system's reason" grep -q "^vornexgen: cannot write .*vornex.prg: .*; nothing was changed" "$work/err"
check "and stays as it was" cmp -s "$work/before" "$written"
LANG=zh_CN.UTF-8 "$wine" "$exe" "$dir" >/dev/null 2>"$work/err"
said=$(iconv -f CP936 -t UTF-8 <"$work/err" | tr -d '\r')
check "in Chinese, Windows' reason joins ours without its own full stop: $said" \
  sh -c "printf '%s' \"\$1\" | grep -q '^vornexgen: 无法写入.*vornex.prg：[^。]*；没有改动任何文件\$'" sh "$said"

finish
