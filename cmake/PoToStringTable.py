#!/usr/bin/env python3
"""Turns a gettext catalog into a Windows string table, for executables that carry their texts as
resources: STRING_TABLE.rc holds each translation (a plural's only form), HEADER maps each English
text (a plural's singular) to its identifier, from FIRST_ID on.

Usage: PoToStringTable.py CATALOG.po STRING_TABLE.rc HEADER.h FIRST_ID"""
import ast
import sys


def entries(path):
    """(msgid, msgstr) pairs of the catalog, the header entry left out."""
    fields, current = {}, None
    for line in open(path, encoding="utf-8").read().splitlines() + [""]:
        line = line.strip()
        if not line or line.startswith("#"):
            if fields.get("msgid"):
                yield fields["msgid"], fields.get("msgstr", fields.get("msgstr[0]", ""))
            fields, current = {}, None
            continue
        if line.startswith('"'):
            fields[current] += ast.literal_eval(line)
            continue
        key, _, value = line.partition(" ")
        current = key
        fields[key] = ast.literal_eval(value)


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def rc_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '""').replace("\n", "\\n") + '"'


def main(po, rc, header, first):
    pairs = list(entries(po))
    with open(rc, "w", encoding="utf-8", newline="\n") as out:
        out.write("// Generated from %s: do not edit.\n#pragma code_page(65001)\n" % po)
        out.write("#include <winresrc.h>\nLANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED\n")
        out.write("STRINGTABLE\nBEGIN\n")
        for number, (_, translation) in enumerate(pairs):
            out.write("  %d %s\n" % (first + number, rc_string(translation)))
        out.write("END\n")
    with open(header, "w", encoding="utf-8", newline="\n") as out:
        out.write("// Generated from %s: do not edit.\n" % po)
        for number, (english, _) in enumerate(pairs):
            out.write("{%s, %d},\n" % (c_string(english), first + number))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]))
