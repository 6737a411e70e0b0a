#!/usr/bin/python3
"""Draws the program's simple pictures: 21 toolbar buttons, the connection images,
the window icon, the icons of the screen windows and the splash logo. Run by hand after a change; the PNGs are committed."""
from PIL import Image, ImageDraw, ImageFont
import os

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")
BLUE, DARK, GREEN, RED, GREY, YEL = (30, 80, 170), (40, 40, 40), (20, 150, 60), (200, 40, 40), (128, 128, 128), (235, 190, 40)


def canvas(size=16):
    return Image.new("RGBA", (size, size), (0, 0, 0, 0))


def save(img, name):
    img.save(os.path.join(here, name))


def page(d, color=(255, 255, 255)):
    d.rectangle([3, 1, 12, 14], fill=color, outline=DARK)


FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"


def letter(d, text, color, box):
    """One bold letter centred in box (left, top, right, bottom), nothing drawn across it."""
    try:
        font = ImageFont.truetype(FONT, 11)
    except OSError:
        font = ImageFont.load_default()
    l, t, r, b = d.textbbox((0, 0), text, font=font)
    x = box[0] + (box[2] - box[0] + 1 - (r - l)) // 2 - l
    y = box[1] + (box[3] - box[1] + 1 - (b - t)) // 2 - t
    d.text((x, y), text, fill=color, font=font)


def plug(d, color):
    d.rectangle([2, 6, 7, 10], fill=color)
    d.line([7, 7, 10, 7], fill=color)
    d.line([7, 9, 10, 9], fill=color)
    d.line([0, 8, 2, 8], fill=color, width=2)
    d.rectangle([11, 5, 14, 11], outline=color)


def tool(index):
    img = canvas()
    d = ImageDraw.Draw(img)
    if index == 0:
        plug(d, GREEN)
    elif index == 1:  # open: folder
        d.polygon([(1, 4), (6, 4), (7, 6), (14, 6), (14, 13), (1, 13)], fill=YEL, outline=DARK)
    elif index == 2:  # save: disk
        d.rectangle([2, 2, 13, 13], fill=BLUE, outline=DARK)
        d.rectangle([5, 2, 10, 6], fill=(255, 255, 255))
    elif index == 3:  # print
        d.rectangle([4, 1, 11, 6], fill=(255, 255, 255), outline=DARK)
        d.rectangle([1, 6, 14, 12], fill=GREY, outline=DARK)
    elif index == 4:  # preview: page and lens
        page(d)
        d.ellipse([6, 6, 12, 12], outline=BLUE, width=2)
    elif index == 5:  # copy: two pages
        d.rectangle([1, 1, 9, 10], fill=(255, 255, 255), outline=DARK)
        d.rectangle([6, 5, 14, 14], fill=(255, 255, 255), outline=DARK)
    elif 6 <= index <= 10:  # file windows: the kind's letter on a pane, arrows to the other side
        d.rectangle([0, 1, 10, 14], fill=(255, 255, 255), outline=DARK)
        letter(d, "AKMSC"[index - 6], BLUE, (1, 2, 9, 13))
        d.line([11, 5, 15, 5], fill=GREEN)
        d.line([13, 3, 15, 5, 13, 7], fill=GREEN)
        d.line([11, 11, 15, 11], fill=GREEN)
        d.line([13, 9, 11, 11, 13, 13], fill=GREEN)
    elif 11 <= index <= 15:  # editors: page with the kind's letter and a pencil beside it
        d.rectangle([0, 0, 10, 15], fill=(255, 255, 255), outline=DARK)
        letter(d, "AKMSC"[index - 11], RED, (1, 1, 9, 14))
        d.line([12, 14, 15, 5], fill=YEL, width=2)
        d.point([(12, 15)], fill=DARK)
    elif index == 16:  # instrument screen
        d.rectangle([1, 2, 14, 12], fill=DARK)
        d.line([2, 10, 5, 6, 8, 9, 11, 4, 13, 7], fill=GREEN)
        d.line([6, 13, 9, 13], fill=DARK)
    elif 17 <= index <= 19:  # zoom (never shown)
        d.ellipse([2, 2, 11, 11], outline=DARK, width=2)
        d.line([10, 10, 14, 14], fill=DARK, width=2)
    elif index == 20:  # what's this
        d.polygon([(1, 1), (1, 12), (4, 9), (7, 14), (9, 13), (6, 8), (10, 8)], fill=(255, 255, 255), outline=DARK)
        letter(d, "?", BLUE, (10, 0, 15, 9))
    save(img, "tool%02d.png" % index)


for i in range(21):
    tool(i)

img = canvas(); d = ImageDraw.Draw(img); plug(d, GREEN); save(img, "connect.png")
img = canvas(); d = ImageDraw.Draw(img); plug(d, RED); d.line([1, 14, 14, 1], fill=RED, width=2); save(img, "noconnect.png")
img = canvas(); d = ImageDraw.Draw(img); plug(d, BLUE); save(img, "connect_big.png")

img = canvas(32); d = ImageDraw.Draw(img)
d.rectangle([1, 5, 30, 26], fill=DARK, outline=BLUE)
d.line([3, 22, 9, 12, 15, 19, 21, 8, 28, 15], fill=GREEN, width=2)
save(img, "icon.png")

# Screen windows: a fetched instrument screen (a display with a trace and its frame of
# keys), and a picture opened from a file (a framed landscape).
img = canvas(); d = ImageDraw.Draw(img)
d.rectangle([0, 1, 15, 14], fill=GREY, outline=DARK)
d.rectangle([2, 3, 10, 12], fill=DARK)
d.line([3, 10, 5, 7, 7, 9, 9, 5], fill=GREEN)
for y in (4, 7, 10):
    d.rectangle([12, y, 13, y + 1], fill=(255, 255, 255))
save(img, "mdi_screen.png")

img = canvas(); d = ImageDraw.Draw(img)
d.rectangle([0, 2, 15, 13], fill=(150, 200, 240), outline=DARK)
d.ellipse([10, 4, 13, 7], fill=YEL)
d.polygon([(1, 12), (6, 6), (9, 9), (11, 7), (14, 12)], fill=GREEN)
save(img, "mdi_image.png")

logo = Image.new("RGB", (360, 200), (245, 247, 252))
d = ImageDraw.Draw(logo)
d.rectangle([0, 0, 359, 199], outline=BLUE, width=3)
d.rectangle([20, 40, 120, 150], fill=DARK)
d.line([26, 130, 45, 90, 65, 115, 85, 60, 114, 100], fill=GREEN, width=3)
try:
    big = ImageFont.truetype("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", 44)
    small = ImageFont.truetype("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 16)
except OSError:
    big = small = ImageFont.load_default()
d.text((140, 62), "Lumivo", fill=BLUE, font=big)
d.text((142, 118), "Tarvenix", fill=DARK, font=small)
logo.save(os.path.join(here, "logo.png"))
