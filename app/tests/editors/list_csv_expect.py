"""Builds the bytes a list editor's CSV file must hold, from a JSON description of the list.

The editor tests compare the files the editors write with these bytes. The format is taken
from the file descriptions, not from the program: Windows-1252 text, CR LF after every line,
"," between fields, numbers in plain decimal notation with up to 15 significant digits, "."
as decimal point and a blank in place of the sign of values that are not negative.

    list_csv_expect.py suppress|kfactor <json file> <output file>
"""
import json
import sys


def number(v):
    text = "%.15g" % abs(v)
    if "e" in text:
        mantissa, exponent = text.split("e")
        e = int(exponent)
        text = mantissa + ("E-" if e < 0 else "E+") + "%02d" % abs(e)
    if text.startswith("0."):
        text = text[1:]
    return ("-" if v < 0 else " ") + text


def lines_of(kind, spec):
    label = {"suppress": "Suppress List Name", "kfactor": "K-Factor Table Name"}[kind]
    yield [label, spec["name"]]
    yield ["Description", spec["description"]]
    if kind == "suppress":
        for row in spec["rows"]:
            yield [str(row["index"]), "On" if row["include"] else "Off",
                   number(row["start"]), number(row["stop"]), row["description"]]
    else:
        for i, row in enumerate(spec["rows"]):
            yield [str(i + 1), number(row["frequency"]), number(row["passive"]), number(row["active"])]


def main():
    kind, source, target = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        spec = json.load(f)
    data = b"".join(",".join(fields).encode("cp1252") + b"\r\n" for fields in lines_of(kind, spec))
    with open(target, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
