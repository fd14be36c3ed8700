#!/usr/bin/env bash
# The icon files in the tree, the Windows .ico and each size of the desktop's theme, are exactly
# what src/res/make-icon.py draws, each at its own size. Usage: IconsTest.sh PYTHON SOURCE-DIR
set -uo pipefail
. "$(dirname "$0")/Checks.sh"
python=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" "$source/src/res/make-icon.py" "$work/vornex.ico" "$work"
check "the script draws" [ -s "$work/vornex.ico" ]
check "vornex.ico is what it draws" cmp -s "$work/vornex.ico" "$source/src/res/vornex.ico"
for size in 16 22 24 32 48 64 128 256; do
  file="$source/packaging/linux/vornex-$size.png"
  check "vornex-$size.png is what it draws" cmp -s "$work/vornex-$size.png" "$file"
  check "vornex-$size.png is $size pixels square: $(file -b "$file")" \
    grep -q "PNG image data, $size x $size," <(file -b "$file")
done
check "vornex.svg is what it draws" cmp -s "$work/vornex.svg" "$source/packaging/linux/vornex.svg"
"$python" -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$work/vornex.svg"
check "and is well-formed XML" [ $? -eq 0 ]

finish
