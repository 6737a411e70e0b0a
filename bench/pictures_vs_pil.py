#!/usr/bin/env python3
"""PCX and BMP of a 1920 x 1080 picture, ours against PIL, in interleaved rounds: the
encodings of a screen-like picture into memory (BM_PcxEncode and BM_BmpEncode of
pixlor_write_bench), and whole writes of a photo-like picture (BM_PcxWritePhoto and
BM_BmpWritePhoto: the encoding, a temporary file beside the target, synced to the disk and
renamed over it; PIL does the same). Both sides get the same pictures and write into the
same folder. Prints each job's median of the per-round ratios ours_per_pil (below 1 ours is
faster).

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

from PIL import Image, ImageChops

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/bench/bin/pixlor_write_bench")
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 15
# Job: (our benchmark, PIL's format, whole write of the photo).
JOBS = {
    "PCX encode": ("BM_PcxEncode", "PCX", False),
    "BMP encode": ("BM_BmpEncode", "BMP", False),
    "PCX photo write": ("BM_PcxWritePhoto", "PCX", True),
    "BMP photo write": ("BM_BmpWritePhoto", "BMP", True),
}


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


def photo(width, height):
    """Like a photograph: light falling off over the height, soft shapes and finer texture,
    and sensor noise on every pixel."""
    def blotches(spacing, sigma):
        return Image.effect_noise((width // spacing + 2, height // spacing + 2), sigma).resize(
            (width, height), Image.BICUBIC)
    light = Image.linear_gradient("L").rotate(180).resize((width, height))
    channels = []
    for k in range(3):
        soft = Image.blend(blotches(60, 70), blotches(7, 50), 0.35)
        c = Image.blend(light.point(lambda v, k=k: int(v * (0.8 - 0.1 * k))), soft, 0.5)
        channels.append(ImageChops.add(c, Image.effect_noise((width, height), 6), 1.0, -128))
    return Image.merge("RGB", channels)


def pil_seconds(im, fmt, folder, whole, budget=0.3):
    """Median time of one encoding into memory, or of one whole write, over a short run."""
    times = []
    target = os.path.join(folder, "pil." + fmt.lower())
    end = time.perf_counter() + budget
    while time.perf_counter() < end or len(times) < 5:
        start = time.perf_counter()
        if whole:
            temporary = target + ".tmp"
            with open(temporary, "wb") as f:
                im.save(f, fmt)
                f.flush()
                os.fsync(f.fileno())
            os.replace(temporary, target)
        else:
            im.save(io.BytesIO(), fmt)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def our_seconds(pictures, folder):
    """Median seconds of one run of each job, from one run of the benchmark program."""
    names = [name for name, _, _ in JOBS.values()]
    run = subprocess.run(
        [BENCH, "--benchmark_filter=^(" + "|".join(names) + ")(/|$)", "--benchmark_format=json",
         "--benchmark_min_time=0.3"],
        env=dict(os.environ, LUMIVO_BENCH_PICTURE=pictures[False], LUMIVO_BENCH_PHOTO=pictures[True],
                 LUMIVO_BENCH_DIR=folder, QT_QPA_PLATFORM="offscreen"),
        check=True, capture_output=True, text=True)
    result = {b["name"].split("/")[0]: b["median_ms"] / 1e3 for b in json.loads(run.stdout)["benchmarks"]}
    return {job: result[name] for job, (name, _, _) in JOBS.items()}


def main():
    images = {False: screen(1920, 1080), True: photo(1920, 1080)}
    ratios = {job: [] for job in JOBS}
    with tempfile.TemporaryDirectory() as folder:
        pictures = {}
        for whole, im in images.items():
            pictures[whole] = os.path.join(folder, "photo.png" if whole else "screen.png")
            im.save(pictures[whole])
        for n in range(ROUNDS):
            # Each side first in turn, so drift on a shared machine hits both alike.
            def pil():
                return {job: pil_seconds(images[whole], fmt, folder, whole) for job, (_, fmt, whole) in JOBS.items()}
            if n % 2:
                theirs = pil()
                ours = our_seconds(pictures, folder)
            else:
                ours = our_seconds(pictures, folder)
                theirs = pil()
            for job in JOBS:
                ratios[job].append(ours[job] / theirs[job])
            print(f"round {n + 1}: " + ", ".join(
                f"{job} ours {ours[job] * 1e3:.2f} ms, PIL {theirs[job] * 1e3:.2f} ms" for job in JOBS), flush=True)
    for job in JOBS:
        print(f"{job} 1920x1080 ours_per_pil: median of {ROUNDS} per-round ratios {statistics.median(ratios[job]):.2f}")


main()
