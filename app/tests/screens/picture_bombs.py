"""Crafted hostile picture files: small files whose headers or records ask for far more
memory or work than they hold. Written into the folder given; with --small, the same shapes
cut down to a few hundred bytes each (seeds for the fuzzers).

  bomb.png    1-bit grey 32767 x 32767 of zeros, deflated (about 130 KB)
  header.png  signature, IHDR of 32767 x 32767 RGB and IEND only (45 bytes)
  bomb.pcx    one plane 32767 x 32767 in runs of 63 zeros, with its palette (about 34 MB)
  bomb.bmp    8-bit run-length coded 16000 x 16000 (about 2 MB)
  stretch.wmf placeable 8192 x 8192 canvas, 10000 records each stretching a 1 x 1 DIB over most
              of it, in 200 places none of which covers another
"""
import struct
import sys
import zlib


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, rows):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr)
    if rows is not None:
        packer = zlib.compressobj(9)
        row = bytes(1 + (width * depth + 7) // 8)
        idat = b"".join(packer.compress(row) for _ in range(rows)) + packer.flush()
        out += png_chunk(b"IDAT", idat)
    return out + png_chunk(b"IEND", b"")


def pcx(side, pairs):
    header = bytearray(128)
    header[0:4] = b"\x0a\x05\x01\x08"
    struct.pack_into("<HHHHHH", header, 4, 0, 0, side - 1, side - 1, 96, 96)
    header[65] = 1
    struct.pack_into("<HH", header, 66, side + (side & 1), 1)
    return bytes(header) + b"\xff\x00" * pairs + b"\x0c" + bytes(768)


def bmp_rle8(side, rows):
    row = b"\xff\x00" * (side // 255) + bytes([side % 255, 0]) + b"\x00\x00"
    bits = row * rows + b"\x00\x01"
    palette = b"".join(bytes([i, i, i, 0]) for i in range(256))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, len(bits), 2835, 2835, 256, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset) + info + palette + bits


def wmf(side, records, shifts=200):
    """records each stretch a 1 x 1 DIB over most of the canvas, shifted one pixel further
    each time (in turn over shifts places), so that no later record paints over all of it."""
    key = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, side, side, 96, 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack_from("<H", key, i)[0]
    dib = struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 24, 0, 4, 0, 0, 0, 0) + b"\x00\x00\xff\x00"
    body = b""
    for k in range(records):
        args = struct.pack("<I8h", 0x00CC0020, 1, 1, 0, 0, side, side - shifts, 0, k % shifts) + dib
        body += struct.pack("<IH", 3 + len(args) // 2, 0x0B41) + args
    end = struct.pack("<IH", 3, 0)
    words = 9 + (len(body) + len(end)) // 2
    largest = 3 + (4 + 16 + len(dib)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 0, largest, 0)
    return key + struct.pack("<H", checksum) + header + body + end


def main():
    folder = sys.argv[1]
    small = "--small" in sys.argv[2:]
    files = {
        "bomb.png": png(32767, 32767, 1, 0, 64 if small else 32767),
        "header.png": png(32767, 32767, 8, 2, None),
        "bomb.pcx": pcx(32767, 64 if small else 17043002),
        "bomb.bmp": bmp_rle8(16000, 4 if small else 16000),
        "stretch.wmf": wmf(8192, 3 if small else 10000),
    }
    for name, data in files.items():
        with open(f"{folder}/{name}", "wb") as f:
            f.write(data)


main()
