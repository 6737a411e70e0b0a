"""Builds the bytes an antenna list CSV file must hold, from a JSON description of the list.

The description is {"name", "description", "rows": [[number, include, name, start, stop,
offset, passive, active, kfactor, code, north, correction], ...]}; the file is written to
argv[2] and compared byte for byte by the editor tests.
"""
import json
import sys


def number(v):
    """At most 15 significant digits, no digit before the point below 1, a blank for no sign."""
    text = "%.15g" % abs(v)
    if text.startswith("0."):
        text = text[1:]
    return ("-" if v < 0 else " ") + text


def bits(v):
    return format(v, "02b") if 0 <= v <= 3 else "--"


def main():
    spec = json.load(open(sys.argv[1], encoding="utf-8"))
    lines = [["Antenna List Name", spec["name"]], ["Description", spec["description"]]]
    for n, include, name, start, stop, offset, passive, active, kfactor, code, north, corr in spec["rows"]:
        lines.append([str(n), "On" if include else "Off", name, number(start), number(stop), number(offset),
                      bits(passive), bits(active), kfactor, str(code), number(north), corr])
    with open(sys.argv[2], "wb") as f:
        f.write("".join(",".join(line) + "\r\n" for line in lines).encode("cp1252"))


if __name__ == "__main__":
    main()
