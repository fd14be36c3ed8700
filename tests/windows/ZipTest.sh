#!/usr/bin/env bash
# The download for Windows users unpacks to its four files, as a Chinese Windows reads them: the
# two executables as built, the readme under its Chinese name, in UTF-8 with its byte-order mark
# and CR LF line ends, and the licence. Usage: ZipTest.sh ZIP BUILT-VORNEX.EXE BUILT-VORNEXGEN.EXE
# LICENSE
set -uo pipefail
. "$(dirname "$0")/../support/Checks.sh"
zip=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT


# In the C locale unzip writes each name as the bytes the zip holds; Windows reads a name that
# carries no UTF-8 flag in its code page, 936 on a Chinese system.
(cd "$work" && LC_ALL=C unzip -q "$zip")
check "it unpacks" [ $? -eq 0 ]
names=$(cd "$work" && ls -A | LC_ALL=C sort | iconv -f CP936 -t UTF-8 | tr '\n' ' ')
check "to its four files, named as a Chinese Windows reads them: $names" \
  [ "$names" = "LICENSE.txt vornex.exe vornexgen.exe 使用说明.txt " ]
check "the licence, as the tree has it, with CR LF line ends" \
  cmp -s <(tr -d '\r' <"$work/LICENSE.txt") "$4"
check "every line of it ends in CR LF" \
  [ "$(grep -c $'\r$' "$work/LICENSE.txt")" -eq "$(wc -l <"$work/LICENSE.txt")" ]
check "vornex.exe as built" cmp -s "$2" "$work/vornex.exe"
check "vornexgen.exe as built" cmp -s "$3" "$work/vornexgen.exe"
readme="$work/$(printf '使用说明.txt' | iconv -f UTF-8 -t CP936)"
check "the readme starts with UTF-8's byte-order mark" [ "$(head -c3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ]
check "every line of it ends in CR LF" [ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ]
check "it is valid UTF-8" iconv -f UTF-8 -t UTF-8 "$readme" -o /dev/null
check "it tells both ways to use it" sh -c "grep -q 'vornex.exe 拷入' '$readme' && grep -q 'vornexgen 文件夹' '$readme'"
check "and warns of spaces and Chinese in the path" grep -q '不要有空格或中文' "$readme"
check "and names the version" grep -q "vornex [0-9]" "$readme"

finish
