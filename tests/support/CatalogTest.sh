#!/usr/bin/env bash
# Every text that vornexgen's sources give Tr() or TrPlural() has its Chinese in po/zh_CN.po, the
# Windows build's texts too: the sources are read as they stand, not as one platform compiles
# them. Usage: CatalogTest.sh SOURCE-DIR
set -uo pipefail
. "$(dirname "$0")/Checks.sh"
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xgettext --language=C++ --from-code=UTF-8 --keyword=Tr --keyword=TrPlural:1,2 \
  -o "$work/sources.pot" "$source"/src/cli/*.cpp
check "the sources' texts are gathered" [ -s "$work/sources.pot" ]
# A text the catalog lacks, or leaves untranslated, is an error; one it holds that the sources
# pass on to Tr() from elsewhere is only noted.
msgcmp "$source/po/zh_CN.po" "$work/sources.pot" 2>"$work/msgcmp"
status=$?
grep -v "this message is not used" "$work/msgcmp"
check "each has its translation in the catalog" [ "$status" -eq 0 ]

finish
