#!/usr/bin/env python3
"""PCX and BMP encodings of a 1920 x 1080 picture: ours (BM_PcxEncode and BM_BmpEncode of
pixlor_write_bench, handed this picture) against PIL's encoders writing into memory, in
interleaved rounds. Prints each format's median of the per-round ratios (ours / PIL).

    bench/pictures_vs_pil.py [build/bench/bin/pixlor_write_bench] [rounds]
"""
import io
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/bench/bin/pixlor_write_bench")
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 15
FORMATS = {"PCX": "BM_PcxEncode", "BMP": "BM_BmpEncode"}


def screen(width, height):
    """Flat areas, a trace-like gradient band and a noisy band, like a receiver's display."""
    rnd = random.Random(3)
    im = Image.new("RGB", (width, height), (206, 207, 206))
    px = im.load()
    for y in range(height):
        for x in range(width):
            if y < height // 11:
                px[x, y] = (0, 0, 160)
            elif height * 68 // 100 < y < height * 77 // 100:
                px[x, y] = (x & 0xFF, 255 - (x & 0xFF), 64)
            elif y > height * 86 // 100:
                px[x, y] = (20, 20, 20) if rnd.getrandbits(3) else (255, 255, 0)
    return im


def pil_seconds(im, fmt, budget=0.3):
    """Median time of one encoding into memory, over a short run."""
    times = []
    end = time.perf_counter() + budget
    while time.perf_counter() < end or len(times) < 5:
        out = io.BytesIO()
        start = time.perf_counter()
        im.save(out, fmt)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def our_seconds(picture):
    """Seconds per encoding of each format, from one run of the benchmark program."""
    run = subprocess.run(
        [BENCH, "--benchmark_filter=^(" + "|".join(FORMATS.values()) + ")$", "--benchmark_format=json",
         "--benchmark_min_time=0.3"],
        env=dict(os.environ, LUMIVO_BENCH_PICTURE=picture, QT_QPA_PLATFORM="offscreen"),
        check=True, capture_output=True, text=True)
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    result = {}
    for b in json.loads(run.stdout)["benchmarks"]:
        result[b["name"]] = b["real_time"] * scale[b["time_unit"]]
    return {fmt: result[name] for fmt, name in FORMATS.items()}


def main():
    im = screen(1920, 1080)
    ratios = {fmt: [] for fmt in FORMATS}
    with tempfile.TemporaryDirectory() as folder:
        picture = os.path.join(folder, "picture.png")
        im.save(picture)
        for n in range(ROUNDS):
            # Each side first in turn, so drift on a shared machine hits both alike.
            if n % 2:
                pil = {fmt: pil_seconds(im, fmt) for fmt in FORMATS}
                ours = our_seconds(picture)
            else:
                ours = our_seconds(picture)
                pil = {fmt: pil_seconds(im, fmt) for fmt in FORMATS}
            for fmt in FORMATS:
                ratios[fmt].append(ours[fmt] / pil[fmt])
            print(f"round {n + 1}: " + ", ".join(
                f"{fmt} ours {ours[fmt] * 1e3:.2f} ms, PIL {pil[fmt] * 1e3:.2f} ms" for fmt in FORMATS))
    for fmt in FORMATS:
        print(f"{fmt} write 1920x1080, ours / PIL: median of {ROUNDS} per-round ratios {statistics.median(ratios[fmt]):.2f}")


main()
