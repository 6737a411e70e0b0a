"""Tells which flat-coloured pictures a printed PDF shows where, from outside the program.

Renders every page with poppler's pdftoppm at 72 dots per inch (one pixel a point) and
reads the pixels with PIL. For each page and each named colour it gives the number of
pixels of that colour and their bounding box in points from the paper's top left corner.
Prints JSON: {"pages": n, "sheets": [{"red": {"count": c, "box": [l, t, r, b]}, ...}, ...],
"sizes": [[width, height], ...]} (r and b exclusive; a colour absent from a page is left out;
each sheet's paper in points).

    pdf_colour_judge.py [--turned] <file.pdf> [colour ...]

--turned reads every sheet as landscape paper: the print system hands a landscape page on
as a portrait sheet with the picture turned a quarter to the left, as a printer prints it.

Without colours it looks for the first five; the others are told apart only where no frame
lies around the pictures (the edges of a picture framed in black blend into colours of
their own).
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops

COLOURS = {
    "red": (230, 30, 30),
    "green": (30, 170, 60),
    "blue": (40, 60, 220),
    "yellow": (240, 220, 20),
    "magenta": (200, 40, 200),
    "cyan": (30, 210, 220),
    "orange": (245, 140, 20),
    "purple": (120, 30, 140),
    "navy": (20, 20, 100),
    "brown": (120, 70, 20),
    "teal": (20, 110, 110),
    "lime": (150, 230, 40),
}
TOLERANCE = 40  # per channel: resampling blurs only the edges


FRAMED = ["red", "green", "blue", "yellow", "magenta"]


def main(pdf, names, turned):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    sheets = []
    sizes = []
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["pdftoppm", "-r", "72", "-png", pdf, os.path.join(folder, "sheet")], check=True)
        for path in sorted(glob.glob(os.path.join(folder, "sheet-*.png")), key=lambda p: int(re.findall(r"(\d+)\.png$", p)[0])):
            image = Image.open(path).convert("RGB")
            if turned and image.width < image.height:
                image = image.transpose(Image.Transpose.ROTATE_270)
            sizes.append(list(image.size))
            channels = image.split()
            found = {}
            for name in names:
                c = COLOURS[name]
                mask = None
                for k in range(3):
                    near = channels[k].point(lambda v, c=c[k]: 255 if abs(v - c) <= TOLERANCE else 0)
                    mask = near if mask is None else ImageChops.multiply(mask, near)
                count = mask.histogram()[255]
                if count:
                    found[name] = {"count": count, "box": list(mask.getbbox())}
            sheets.append(found)
    print(json.dumps({"pages": pages, "sheets": sheets, "sizes": sizes}))


if __name__ == "__main__":
    args = sys.argv[1:]
    turned = args[:1] == ["--turned"]
    if turned:
        args = args[1:]
    main(args[0], args[1:] or FRAMED, turned)
