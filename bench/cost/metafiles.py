#!/usr/bin/env python3
"""Crafted metafiles that ask for far more work or memory than their bytes can give: the
metafile rows of bench/cost/make_files.py's table (bench/cost/run measures them all).

    python3 bench/cost/metafiles.py OUT_DIR

writes them alone into OUT_DIR and prints them (file, bytes, what it attacks). Each must
be refused with a clear error, or played, within the cost targets: a file under 1 MB at
most 256 MB and 2 s in the Release build, any file at most 1 GB and 10 s.
"""
import os
import struct
import sys


def u16(*values):
    return b"".join(struct.pack("<H", v & 0xFFFF) for v in values)


def u32(*values):
    return b"".join(struct.pack("<I", v & 0xFFFFFFFF) for v in values)


# --- bitmaps -----------------------------------------------------------------------------

def rle8_dib(width=10000, height=10000):
    """46 bytes: an info header claiming width x height RLE8 pixels, one palette entry and
    an end-of-bitmap, so every pixel is skipped."""
    header = u32(40, width, height) + u16(1, 8) + u32(1, 0, 0, 0, 1, 0)
    return header + u32(0x000000FF), b"\x00\x01"


def rle8_full_dib(width=2000, height=2000):
    """Well-formed runs that paint every pixel, as a writer encodes them: 255 pixels a run,
    an end of line after each row (about 36 KB for 2000 x 2000)."""
    header = u32(40, width, height) + u16(1, 8) + u32(1, 0, 0, 0, 1, 0)
    row = b""
    for x in range(0, width, 255):
        row += bytes([min(255, width - x), 0])
    bits = (row + b"\x00\x00") * height + b"\x00\x01"
    return header + u32(0x000000FF), bits


# --- EMF ---------------------------------------------------------------------------------

def emf(records, width_mm100=2540, height_mm100=1905, handles=8):
    """An EMF of a 96 x 72 picture on a 96 pixels per inch reference device (one device
    unit is one pixel) holding the given records (type, body) and an end record."""
    body = b""
    count = 1
    for rtype, data in records:
        while len(data) % 4:
            data += b"\x00"
        body += u32(rtype, 8 + len(data)) + data
        count += 1
    body += u32(14, 20, 0, 16, 20)
    count += 1
    header = u32(1, 88) + u32(0, 0, 0, 0) + u32(0, 0, width_mm100, height_mm100)
    header += u32(0x464D4520, 0x10000)
    size = 88 + len(body)
    header += u32(size, count) + u16(handles, 0)
    header += u32(0, 0, 0, 960, 960, 254, 254)
    assert len(header) == 88
    return header + body


def emf_stretchdibits(bmi, bits, dest=(0, 0, 50, 50)):
    x, y, w, h = dest
    fixed = u32(0, 0, 0, 0) + u32(x, y, 0, 0, 10000, 10000)
    off_bmi = 80
    off_bits = off_bmi + len(bmi)
    fixed += u32(off_bmi, len(bmi), off_bits, len(bits), 0, 0x00CC0020, w, h)
    return 81, fixed + bmi + bits


def emf_alphablend(bmi, bits, dest=(0, 0, 50, 50)):
    x, y, w, h = dest
    fixed = u32(0, 0, 0, 0) + u32(x, y, w, h, 0x00FF0000, 0, 0)
    fixed += u32(0x3F800000, 0, 0, 0x3F800000, 0, 0) + u32(0, 0)
    off_bmi = 108
    off_bits = off_bmi + len(bmi)
    fixed += u32(off_bmi, len(bmi), off_bits, len(bits), 10000, 10000)
    return 114, fixed + bmi + bits


def emf_pattern_brush(slot, bmi, bits):
    off_bmi = 32
    return 94, u32(slot, 0, off_bmi, len(bmi), off_bmi + len(bmi), len(bits)) + bmi + bits


def emf_clip(rects, mode):
    data = u32(32, 1, len(rects), 16 * len(rects), 0, 0, 0, 0)
    for r in rects:
        data += u32(*r)
    return 75, u32(len(data), mode) + data


def emf_grid_clip(width, height):
    """A checkerboard clip of (width / 2) x height boxes: vertical strips on every other
    column, xor horizontal strips on every other row."""
    columns = [(x, 0, x + 1, height) for x in range(0, width, 2)]
    rows = [(0, y, width, y + 1) for y in range(0, height, 2)]
    return [emf_clip(columns, 5), emf_clip(rows, 3)]


# --- WMF ---------------------------------------------------------------------------------

def wmf(records, box=(0, 0, 96, 72), inch=96, objects=8):
    """A placeable WMF whose box is in 1/inch units, holding (function, params) records."""
    body = b""
    for function, params in records:
        if len(params) % 2:
            params += b"\x00"
        body += u32(3 + len(params) // 2) + u16(function) + params
    body += u32(3) + u16(0)
    placeable = u32(0x9AC6CDD7) + u16(0) + u16(*box) + u16(inch) + u32(0) + u16(0)
    words = (18 + len(body)) // 2
    header = u16(1, 9, 0x300) + u32(words) + u16(objects) + u32(0) + u16(0)
    return placeable + header + body


def wmf_stretchdib(dib, dest=(0, 0, 50, 50)):
    x, y, w, h = dest
    return 0x0F43, u32(0x00CC0020) + u16(0, 10000, 10000, 0, 0, h, w, y, x) + dib


def wmf_pattern_brush(dib):
    return 0x0142, u16(5, 0) + dib


# --- the table ---------------------------------------------------------------------------

def grid_file(tail):
    """A 2000 x 2000 picture clipped to a checkerboard of two million boxes (two records of
    32 KB), then the records tail returns."""
    return emf(emf_grid_clip(2000, 2000) + tail(), width_mm100=52917, height_mm100=52917)


def full_object_table():
    """Every slot but the last taken, then the last freed and taken again: each creation
    looks for the lowest free slot."""
    pen = (0x02FA, u16(0, 1, 0, 0, 0))
    cycle = [(0x01F0, u16(65534)), pen]
    return wmf([pen] * 65535 + cycle * 40000, objects=65535)


def skipped():
    return rle8_dib()


def full():
    return rle8_full_dib()


# name: (writer, what it shows); bench/cost/make_files.py takes these rows into its table.
FILES = {
    "emf-rle-alphablend.emf": (lambda: emf([emf_alphablend(*skipped())] * 150),
                               "150 AlphaBlends of a 46-byte 10000 x 10000 RLE8 bitmap"),
    "wmf-rle-stretchdib.wmf": (lambda: wmf([wmf_stretchdib(b"".join(skipped()))] * 150),
                               "150 StretchDIBs of a 46-byte 10000 x 10000 RLE8 bitmap"),
    "emf-rle-pattern-brushes.emf": (lambda: emf([emf_pattern_brush(k, *skipped()) for k in range(1, 201)], handles=256),
                                    "200 pattern brushes of that bitmap, each kept in its slot"),
    "wmf-rle-pattern-brushes.wmf": (lambda: wmf([wmf_pattern_brush(b"".join(skipped()))] * 200, objects=256),
                                    "200 pattern brushes of that bitmap, each kept in its slot"),
    "emf-rle-full-stretchdibits.emf": (lambda: emf([emf_stretchdibits(*full())] * 24),
                                       "24 StretchDIBits of well-formed 2000 x 2000 runs (36 KB each)"),
    "emf-rle-full-pattern-brushes.emf": (lambda: emf([emf_pattern_brush(k, *full()) for k in range(1, 25)], handles=32),
                                         "24 pattern brushes of those runs, each kept in its slot"),
    "emf-largest-picture.emf": (lambda: emf([], width_mm100=264583, height_mm100=264583),
                                "an empty drawing of 10000 x 10000 pixels"),
    "emf-clip-savedc.emf": (lambda: grid_file(lambda: [(33, b"")] * 4000),
                            "a clip of 2 million boxes from 32 KB, then 4000 SaveDCs"),
    "emf-clip-lineto.emf": (lambda: grid_file(lambda: [(27, u32(0, 0))] + [
                                (54, u32(1999 * (1 - k % 2), 1999 * (1 - k % 2))) for k in range(4000)]),
                            "that clip, then 4000 one-pixel lines across it"),
    "emf-clip-setpixel.emf": (lambda: grid_file(lambda: [(15, u32(k % 2000, 1999, 0xFF)) for k in range(20000)]),
                              "that clip, then 20000 pixels set in its bottom row"),
    "wmf-full-object-table.wmf": (full_object_table, "65535 object slots taken, then 40000 deletions and creations"),
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (writer, what) in FILES.items():
        data = writer()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print("%-34s %9d  %s" % (name, len(data), what))


if __name__ == "__main__":
    main()
