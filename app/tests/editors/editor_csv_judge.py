"""Reads a CSV file of a list editor with Python's csv module and prints its rows as JSON.

Used by the editor tests as an outside judge of the files the editors write.
"""
import csv
import json
import sys


def main():
    with open(sys.argv[1], encoding="cp1252", newline="") as f:
        rows = list(csv.reader(f, delimiter=",", quoting=csv.QUOTE_NONE, strict=True))
    json.dump(rows, sys.stdout)


if __name__ == "__main__":
    main()
