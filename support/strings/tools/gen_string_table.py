#!/usr/bin/python3
"""Turns strings.tsv into the C++ table that libVoxlin carries, or into the program's
header of named text ids; turns help_ids.tsv into its header of named help ids.

Input: one text a line, "<id><TAB><text>" or "<id><TAB><name><TAB><text>"; blank lines
and lines starting with "#" are skipped. A name is a C++ identifier the program uses for
the id. Escapes in a text: \\n line feed, \\r carriage return, \\t tab, \\\\ backslash,
\\xHH one byte (a tab inside a text is always written \\t). Everything else, trailing
blanks included, is part of the text. The file is UTF-8 for editing; the table holds the
Windows-1252 bytes of each text.

    gen_string_table.py strings.tsv out.cpp          the library's table
    gen_string_table.py --names strings.tsv out.h    constexpr ids by name for the program
    gen_string_table.py --help-names help_ids.tsv out.h   the same for help ids ("<id><TAB><name>")
"""
import re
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


NAME = re.compile(r"[A-Z][A-Za-z0-9]*$")


def read_table(path):
    """id -> Windows-1252 bytes, and name -> id for the named texts."""
    table = {}
    names = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.endswith("\r"):
                line = line[:-1]
            if not line or line.startswith("#"):
                continue
            where = f"{path}:{n}"
            fields = line.split("\t")
            if len(fields) not in (2, 3) or not fields[0].isdigit():
                sys.exit(f"{where}: expected <id><TAB>[<name><TAB>]<text>")
            key, text = fields[0], fields[-1]
            ident = int(key)
            if len(fields) == 3:
                name = fields[1]
                if not NAME.match(name):
                    sys.exit(f"{where}: name {name!r} is no identifier starting with a capital")
                if name in names:
                    sys.exit(f"{where}: name {name} given twice")
                names[name] = ident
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
    return table, names


def c_literal(data):
    parts = []
    for b in data:
        if 0x20 <= b < 0x7F and b not in (0x22, 0x5C, 0x3F):
            parts.append(chr(b))
        else:
            parts.append(f"\\{b:03o}")
    return '"' + "".join(parts) + '"'


def read_help_ids(path):
    """name -> id from "<id><TAB><name>" lines."""
    names = {}
    ids = set()
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            where = f"{path}:{n}"
            fields = line.split("\t")
            if len(fields) != 2 or not fields[0].isdigit() or not NAME.match(fields[1]):
                sys.exit(f"{where}: expected <id><TAB><name starting with a capital>")
            ident, name = int(fields[0]), fields[1]
            if name in names:
                sys.exit(f"{where}: name {name} given twice")
            if ident in ids:
                sys.exit(f"{where}: id {ident} given twice")
            names[name] = ident
            ids.add(ident)
    return names


def write_names(names, out, source, namespace, kind, ctype):
    lines = [
        f"// Generated from {source} by gen_string_table.py; name {kind} there, not here.",
        "#pragma once",
        *(["#include <cstdint>"] if ctype == "uint32_t" else []),
        "",
        f"namespace {namespace} {{",
        "",
    ]
    for name, ident in sorted(names.items(), key=lambda item: item[1]):
        lines.append(f"inline constexpr {ctype} {name} = {ident};")
    lines += ["", f"}}  // namespace {namespace}", ""]
    with open(out, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--names":
        write_names(read_table(sys.argv[2])[1], sys.argv[3], "strings.tsv", "txt", "texts", "uint32_t")
        return
    if len(sys.argv) == 4 and sys.argv[1] == "--help-names":
        write_names(read_help_ids(sys.argv[2]), sys.argv[3], "help_ids.tsv", "hlp", "help ids", "int")
        return
    if len(sys.argv) != 3:
        sys.exit("usage: gen_string_table.py [--names] strings.tsv out | --help-names help_ids.tsv out")
    table = read_table(sys.argv[1])[0]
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
