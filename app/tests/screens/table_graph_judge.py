"""Judges the table graph of a two-row table from outside the program.

Reads the packed trace set (260 bytes), diagram (148 bytes) and the two sample blocks the
program handed to the trace library, the texts it wrote, and the drawn picture, and checks
them against values computed here from the table alone. Prints one line per fault, or "ok"
when all is well.

    table_graph_judge.py <dump.bin> <texts.json> <graph.png>
"""
import json
import math
import struct
import sys

from PIL import Image

F1, F2 = 100e6, 200e6
PASSIVE, ACTIVE = (10.0, 30.0), (20.0, -10.0)
N = 630
faults = []


def check(name, got, want, tol=1e-9):
    if isinstance(want, float):
        ok = math.isclose(got, want, rel_tol=tol, abs_tol=tol)
    else:
        ok = got == want
    if not ok:
        faults.append("%s: %r, expected %r" % (name, got, want))


def round_even(v):
    return round(v)  # Python rounds halves to the even integer


def round_up_to(v, step):
    return round_even(v / step + 0.5) * step


def main():
    dump, texts, png = sys.argv[1:4]
    data = open(dump, "rb").read()
    ts, dg, s0, s1 = data[:260], data[260:408], data[408:408 + 5040], data[408 + 5040:]
    xstep, xfirst, xlast, yper, ybottom, ytop, count = struct.unpack_from("<6dh", ts, 0)
    series = [struct.unpack_from("<iB3xIhBBdB3xddB3xI", ts, 52 + 52 * s) for s in range(4)]

    samples = [[a + (b - a) * k / N for k in range(N)] for a, b in (PASSIVE, ACTIVE)]
    lo = min(min(s) for s in samples)
    hi = max(max(s) for s in samples)
    step = max(round_up_to((hi - lo) / 10, 0.1), 0.1)
    check("XStep", xstep, (F2 - F1) / 631)
    check("XFirst", xfirst, F1)
    check("XLast", xlast, F2)
    check("YPerDivision", yper, 0.1)
    check("YBottom", ybottom, lo)
    check("YTop", ytop, lo + 10 * step)
    check("SeriesCount", count, 2)
    for s, colour in ((0, 0x0000FF), (1, 0x10F3F7)):
        n, in_use, handle, reserved1, stored, tag, conv, display, r2, r3, r4, col = series[s]
        check("series %d SampleCount" % s, n, 630)
        check("series %d InUse" % s, in_use, 255)
        check("series %d has a block" % s, handle != 0, True)
        check("series %d StoredUnit" % s, stored, 25)
        check("series %d DisplayUnit" % s, display, 25)
        check("series %d Tag" % s, tag, 10)
        check("series %d ConversionParameter" % s, conv, float(round_up_to(hi, 1.0)))
        check("series %d reserved" % s, (r2, r3, r4), (1.0, 100.0, 0))
        check("series %d Colour" % s, col, colour)
    check("series 2 InUse", series[2][1], 0)
    for s, block in ((0, s0), (1, s1)):
        got = struct.unpack("<630d", block)
        for k in (0, 1, 315, 629):
            check("series %d sample %d" % (s, k), got[k], samples[s][k])

    label_column = struct.unpack_from("<4i", dg, 12)
    ystep, ymin, ymax, ystep2, ymin2, ymax2, xloglow, xstart, xstop = struct.unpack_from("<9d", dg, 56)
    logx, = struct.unpack_from("<B", dg, 128)
    left, top, right, bottom = struct.unpack_from("<4i", dg, 132)
    check("YStep", (ystep, ystep2), (0.1, 0.1))
    check("YMin", (ymin, ymin2), (ybottom, ybottom))
    check("YMax", (ymax, ymax2), (ytop, ytop))
    check("XLogLow", xloglow, xstep)
    check("XStart", xstart, F1)
    check("XStop", xstop, F2)
    check("LogX", logx, 0)
    check("plot width even", (right - left) % 2, 0)
    check("plot height even", (bottom - top) % 2, 0)
    check("label column right of the area's left", label_column[0] >= 3, True)

    t = json.load(open(texts, encoding="utf-8"))
    check("plot rectangle", t["plot"], [left, top, right, bottom])
    check("right margin", t["width"] - right, 35)
    for i in range(11):
        check("y label %d" % i, t["labels"][i], "%.1f" % (ymax - (ymax - ymin) / 10 * i))
    check("start legend", t["legends"][0], " Start Frequency : 100000000 Hz ")
    check("stop legend", t["legends"][2], " Stop Frequency : 200000000 Hz ")

    # The picture: each trace in its colour where its samples lie, and no trace pixel outside the plot.
    img = Image.open(png).convert("RGB")
    colours = {0: (255, 0, 0), 1: (247, 243, 16)}
    px = img.load()
    for s, rgb in colours.items():
        for k in (5, 200, 400, 600):
            x = left + math.floor((right - left) * (k / N) + 0.5)
            y = bottom - (samples[s][k] - ymin) * (bottom - top) / (ymax - ymin)
            near = [(x + dx, int(y) + dy) for dx in (-1, 0, 1) for dy in (-2, -1, 0, 1, 2)]
            if not any(px[p] == rgb for p in near):
                faults.append("series %d sample %d not drawn near (%d, %.1f)" % (s, k, x, y))
        outside = [(x, y) for x in range(img.width) for y in range(img.height)
                   if px[x, y] == rgb and not (left <= x <= right and top <= y <= bottom)]
        if outside:
            faults.append("series %d drawn outside the plot at %r" % (s, outside[:5]))
    if px[2, 2] != (0, 0, 24):
        faults.append("background %r" % (px[2, 2],))
    grid_y = top + (bottom - top) // 2
    if px[left + (right - left) // 20, grid_y] != (206, 203, 206):
        faults.append("no horizontal grid line at the plot's centre")
    print("\n".join(faults) if faults else "ok")


if __name__ == "__main__":
    main()
