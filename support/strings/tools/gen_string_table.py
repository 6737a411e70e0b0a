#!/usr/bin/python3
"""Turns strings.tsv into the C++ table that libVoxlin carries.

Input: one text a line, "<id><TAB><text>"; blank lines and lines starting with "#" are
skipped. Escapes in a text: \\n line feed, \\r carriage return, \\t tab, \\\\ backslash,
\\xHH one byte. Everything else, trailing blanks included, is part of the text.
The file is UTF-8 for editing; the table holds the Windows-1252 bytes of each text.
"""
import sys

MAX_TEXT = 2047  # the look-up buffer holds 2047 bytes and a terminator


def unescape(text, where):
    out = bytearray()
    i = 0
    while i < len(text):
        ch = text[i]
        if ch != "\\":
            try:
                out += ch.encode("cp1252")
            except UnicodeEncodeError:
                sys.exit(f"{where}: {ch!r} has no Windows-1252 byte")
            i += 1
            continue
        nxt = text[i + 1] if i + 1 < len(text) else ""
        simple = {"n": b"\n", "r": b"\r", "t": b"\t", "\\": b"\\"}
        if nxt in simple:
            out += simple[nxt]
            i += 2
        elif nxt == "x" and len(text) >= i + 4:
            try:
                out.append(int(text[i + 2:i + 4], 16))
            except ValueError:
                sys.exit(f"{where}: bad \\x escape")
            i += 4
        else:
            sys.exit(f"{where}: unknown escape \\{nxt}")
    return bytes(out)


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.endswith("\r"):
                line = line[:-1]
            if not line or line.startswith("#"):
                continue
            where = f"{path}:{n}"
            key, sep, text = line.partition("\t")
            if not sep or not key.isdigit():
                sys.exit(f"{where}: expected <id><TAB><text>")
            ident = int(key)
            if ident > 0xFFFFFFFF:
                sys.exit(f"{where}: id out of range")
            if ident in table:
                sys.exit(f"{where}: id {ident} given twice")
            data = unescape(text, where)
            if not data:
                sys.exit(f"{where}: empty text (a missing id is the way to say none)")
            if b"\0" in data:
                sys.exit(f"{where}: NUL inside a text")
            if len(data) > MAX_TEXT:
                sys.exit(f"{where}: text longer than {MAX_TEXT} bytes")
            table[ident] = data
    return table


def c_literal(data):
    parts = []
    for b in data:
        if 0x20 <= b < 0x7F and b not in (0x22, 0x5C, 0x3F):
            parts.append(chr(b))
        else:
            parts.append(f"\\{b:03o}")
    return '"' + "".join(parts) + '"'


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_string_table.py strings.tsv out.cpp")
    table = read_table(sys.argv[1])
    lines = [
        "// Generated from strings.tsv by gen_string_table.py; edit the table, not this file.",
        '#include "string_table.h"',
        "",
        "namespace voxlin {",
        "",
        "const StringEntry kBuiltInEntries[] = {",
    ]
    for ident in sorted(table):
        data = table[ident]
        lines.append(f"    {{{ident}u, {len(data)}u, {c_literal(data)}}},")
    lines += [
        "};",
        "",
        "const std::size_t kBuiltInCount = sizeof(kBuiltInEntries) / sizeof(kBuiltInEntries[0]);",
        "",
        "}  // namespace voxlin",
        "",
    ]
    with open(sys.argv[2], "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
