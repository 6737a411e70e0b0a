"""Reads a settings file with configparser and prints its sections and entries in order as JSON.

Used by the settings tests as an outside judge of the file the program writes.
"""
import configparser
import json
import sys


def main():
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keep the key spelling
    with open(sys.argv[1], encoding="cp1252", newline="") as f:
        parser.read_file(f)
    out = [[name, [[k, v] for k, v in parser[name].items()]] for name in parser.sections()]
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
