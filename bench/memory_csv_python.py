#!/usr/bin/env python3
"""A memory list CSV file read with Python's csv module, the same job as the editor's reader:
every field of every data line, texts to their codes, numbers to floats. Prints the median
time of one read in seconds over the given number of rounds.

usage: memory_csv_python.py FILE TEXTS ROUNDS   (TEXTS: lines "id=text" of the string table)
"""
import csv
import statistics
import sys
import time


def runs(texts, first, count):
    return {texts.get(first + c, ""): c for c in reversed(range(count))}


def main():
    path, text_file, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    texts = {}
    with open(text_file, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            key, _, value = line.partition("=")
            texts[int(key)] = value
    used, status = runs(texts, 10858, 2), runs(texts, 10826, 2)
    demodulation, bandwidth = runs(texts, 10844, 8), runs(texts, 10828, 16)
    squelch, attenuator, afc = runs(texts, 10852, 2), runs(texts, 10854, 2), runs(texts, 10856, 2)
    df_squelch, span = runs(texts, 10862, 3), runs(texts, 10865, 13)
    step, df_bandwidth = runs(texts, 10878, 34), runs(texts, 10934, 33)
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        with open(path, encoding="cp1252", newline="") as f:
            reader = csv.reader(f)
            name, description = next(reader), next(reader)
            rows = []
            for f_ in reader:
                rows.append((used.get(f_[0], -1), int(f_[1]), int(f_[2]), status.get(f_[3], -1), float(f_[4]),
                             demodulation.get(f_[5], -1), bandwidth.get(f_[6], -1), float(f_[7]),
                             squelch.get(f_[8], -1), int(f_[9]), attenuator.get(f_[10], -1), afc.get(f_[11], -1),
                             f_[12], df_squelch.get(f_[13], -1), float(f_[14]), float(f_[15]), span.get(f_[16], -1),
                             step.get(f_[17], -1), df_bandwidth.get(f_[18], -1)))
        times.append(time.perf_counter() - start)
        if len(rows) != 1024:
            sys.exit("expected 1024 rows, read %d" % len(rows))
    print(statistics.median(times))


if __name__ == "__main__":
    main()
