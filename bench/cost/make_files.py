#!/usr/bin/env python3
"""Writes the crafted picture files of the cost benchmark into a folder.

    bench/cost/make_files.py FOLDER [NAME...]
    bench/cost/make_files.py --fixtures FOLDER     the small ones the tests keep

Each file is small but claims a picture near the size limit, or makes a reader loop or
allocate more than its bytes can give: one per way of doing so that a decoder was found to
have. The files a library encoder makes (JPEG XL) are skipped, with a note, when the encoder
is missing. A file already in the folder is kept.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


# --- Paint Shop Pro ------------------------------------------------------------------------

PSP_SIGNATURE = b"Paint Shop Pro Image File\n\x1a".ljust(32, b"\0")


def psp_block(block_id, body):
    return b"~BK\0" + struct.pack("<HI", block_id, len(body)) + body


def psp_chunk(fields):
    return struct.pack("<I", len(fields) + 4) + fields


def psp_head(width, height, compression, depth=24):
    attributes = struct.pack("<ii", width, height) + bytes(9) + struct.pack("<HH", compression, depth) + bytes(20)
    return PSP_SIGNATURE + struct.pack("<HH", 5, 0) + psp_block(0, psp_chunk(attributes))


def psp_layer_head(width, height, channels):
    fields = struct.pack("<H", 5) + b"Layer" + b"\1"
    fields += struct.pack("<8i", 0, 0, width, height, 0, 0, width, height)
    fields += bytes([255, 0, 1]) + bytes(2 + 32 + 3) + struct.pack("<H", 5) + bytes(40)
    return psp_chunk(fields) + psp_chunk(struct.pack("<HH", 1, channels))


def deflate_zeros(size):
    z = zlib.compressobj(9)
    out = []
    piece = bytes(1 << 20)
    while size > 0:
        n = min(size, len(piece))
        out.append(z.compress(piece[:n]))
        size -= n
    out.append(z.flush())
    return b"".join(out)


def psp_shared_stream(height=100_000_000):
    """1 x height, rows padded to 4 bytes, every channel's chunk pointing at one deflate stream
    kept in a block of its own after the layers."""
    width = 1
    size = 4 * height
    stream = deflate_zeros(size)
    head = psp_head(width, height, 2)
    layer = psp_layer_head(width, height, 4)
    channel_blocks = 4
    # The layer bank, the layer and the four channel blocks come first; the stream's block after.
    # Each channel block holds only its chunk's fields; its chunk's length reaches the stream.
    chunk_fields = 4 + 4 + 4 + 2 + 2
    channel_block_size = 10 + chunk_fields
    layer_body_size = len(layer) + channel_blocks * channel_block_size
    bank_body_size = 10 + layer_body_size
    stream_at = len(head) + 10 + bank_body_size + 10  # past the stream block's header
    channels = b""
    for i, (bitmap_type, channel_type) in enumerate([(0, 1), (0, 2), (0, 3), (1, 0)]):
        chunk_start = len(head) + 10 + 10 + len(layer) + i * channel_block_size + 10
        fields = struct.pack("<IIIHH", stream_at - chunk_start, len(stream), size, bitmap_type, channel_type)
        channels += psp_block(5, fields)
    bank = psp_block(3, psp_block(4, layer + channels))
    return head + bank + psp_block(99, stream)


def psp_own_streams(height=25_000_000):
    """1 x 25,000,000 (the most rows a padded channel may have), each channel its own deflate stream."""
    size = 4 * height
    stream = deflate_zeros(size)
    layer = psp_layer_head(1, height, 4)
    for bitmap_type, channel_type in [(0, 1), (0, 2), (0, 3), (1, 0)]:
        fields = struct.pack("<IIHH", len(stream), size, bitmap_type, channel_type)
        layer += psp_block(5, psp_chunk(fields) + stream)
    return psp_head(1, height, 2) + psp_block(3, psp_block(4, layer))


def psp_padded_rows_cut(height=30_000_000):
    """A 1 x 1 canvas with a 1 x height layer whose red channel, padded to 4 bytes a row, holds
    more bytes than pixels: its deflate stream is cut short, so that only the reason tells the
    size check from the stream's end."""
    size = 4 * height
    stream = zlib.compress(bytes(4096))
    layer = psp_layer_head(1, height, 1)
    layer += psp_block(5, psp_chunk(struct.pack("<IIHH", len(stream), size, 0, 1)) + stream)
    return psp_head(1, 1, 2) + psp_block(3, psp_block(4, layer))


def psp_index_at_24_bits():
    """A 24-bit picture whose layer has a palette-index (composite) channel."""
    raw = bytes(8 * 2)  # rows of 6 bytes padded to 8
    layer = psp_layer_head(2, 2, 1)
    layer += psp_block(5, psp_chunk(struct.pack("<IIHH", len(raw), len(raw), 0, 0)) + raw)
    return psp_head(2, 2, 0) + psp_block(3, psp_block(4, layer))


# --- TIFF ----------------------------------------------------------------------------------

def tiff(width, height, tags):
    """A little-endian TIFF with one directory; tags is [(tag, type, values)], type 3 SHORT or 4 LONG."""
    out = bytearray(b"II*\0" + struct.pack("<I", 8))
    entries = sorted(tags)
    extra_at = 8 + 2 + 12 * len(entries) + 4
    extra = bytearray()
    directory = bytearray(struct.pack("<H", len(entries)))
    for tag, kind, values in entries:
        packed = b"".join(struct.pack("<H" if kind == 3 else "<I", v) for v in values)
        if len(packed) <= 4:
            directory += struct.pack("<HHI", tag, kind, len(values)) + packed.ljust(4, b"\0")
        else:
            directory += struct.pack("<HHII", tag, kind, len(values), extra_at + len(extra))
            extra += packed
    out += directory + struct.pack("<I", 0) + extra
    return bytes(out)


def tiff_float_tiles(planes):
    """16 x 16 floating point, planes separate, one tile per plane of 16384 x 4096 samples."""
    data_at = 4096
    tags = [(256, 4, [16]), (257, 4, [16]), (258, 3, [32] * planes), (259, 3, [1]), (262, 3, [1]),
            (277, 3, [planes]), (284, 3, [2]), (322, 4, [16384]), (323, 4, [4096]),
            (324, 4, [data_at] * planes), (325, 4, [64] * planes), (339, 3, [3] * planes)]
    if planes > 1:
        tags.append((338, 3, [0] * (planes - 1)))
    head = tiff(16, 16, tags)
    return head.ljust(data_at, b"\0") + bytes(4096)


def tiff_float_big_claim(width=10000, height=10000):
    """width x height floating point grey in deflate strips of one row, every strip 16 bytes."""
    data_at = (8 * height + 1024 + 4095) // 4096 * 4096  # past the directory and its two tables
    tags = [(256, 4, [width]), (257, 4, [height]), (258, 3, [32]), (259, 3, [8]), (262, 3, [1]),
            (277, 3, [1]), (278, 4, [1]), (273, 4, [data_at] * height), (279, 4, [16] * height), (339, 3, [3])]
    head = tiff(width, height, tags)
    return head.ljust(data_at, b"\0") + zlib.compress(bytes(4 * width))[:16]


# --- ISO boxes (HEIF) ----------------------------------------------------------------------

def box(kind, body):
    return struct.pack(">I", 8 + len(body)) + kind + body


def full_box(kind, version, body):
    return box(kind, bytes([version, 0, 0, 0]) + body)


def heic_empty_extents(entries=99_000):
    """A grid item whose location is not among iloc entries of 0-byte fields and 65535 extents each."""
    infe = full_box(b"infe", 2, struct.pack(">HH", 0xFFFF, 0) + b"grid" + b"\0")
    iinf = full_box(b"iinf", 0, struct.pack(">H", 1) + infe)
    entry = struct.pack(">IHHH", 1, 0, 0, 0xFFFF)  # id, construction method, data reference, extents
    iloc = full_box(b"iloc", 2, struct.pack(">HI", 0, entries) + entry * entries)
    meta = full_box(b"meta", 0, full_box(b"hdlr", 0, bytes(4) + b"pict" + bytes(13)) + iinf + iloc)
    return box(b"ftyp", b"heic" + bytes(4) + b"mif1heic") + meta


# --- SGI, RLA, BMP -------------------------------------------------------------------------

def sgi_shared_rows(width=65535, height=1525, channels=4):
    """Run-length rows that all point at one row's bytes."""
    row = b""
    left = width
    while left:
        n = min(127, left)
        row += bytes([n, 200])
        left -= n
    row += b"\0"
    header = struct.pack(">HBBHHHH", 474, 1, 1, 3, width, height, channels).ljust(512, b"\0")
    table_size = 8 * height * channels
    row_at = 512 + table_size
    starts = struct.pack(">I", row_at) * (height * channels)
    lengths = struct.pack(">I", len(row)) * (height * channels)
    return header + starts + lengths + row


def rla_shared_lines(width=65536, height=1525):
    """Scan lines that all point at one line's bytes: red, green, blue and matte."""
    channel = b""
    left = width
    while left:
        n = min(128, left)
        channel += bytes([n - 1, 120])
        left -= n
    line = (struct.pack(">h", len(channel)) + channel) * 4
    header = bytearray(740)
    struct.pack_into(">hhhh", header, 8, -32768, width - 32769, 0, height - 1)
    struct.pack_into(">hh", header, 20, 3, 1)
    header[580:583] = b"rgb"
    struct.pack_into(">h", header, 658, 8)
    struct.pack_into(">h", header, 662, 8)
    line_at = 740 + 4 * height
    return bytes(header) + struct.pack(">I", line_at) * height + line


def bmp_rle8_tiny(width=10000, height=10000):
    """A 10000 x 10000 run-length bitmap of two runs and an early end: 46 bytes of DIB."""
    pixels = bytes([255, 7, 255, 9, 0, 1])
    palette = bytes(8)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(pixels), 0, 0, 2, 0)
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def gif_small_frame_big_screen(width=10000, height=10000):
    """A 1 x 1 frame on a 10000 x 10000 logical screen."""
    screen = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    frame = b"," + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + bytes([2, 2, 0x44, 0x01, 0]) + b";"
    return screen + frame


def emf_rle_records(records=150, width=10000, height=10000):
    """A 100 x 100 EMF drawing, records times, a 10000 x 10000 run-length bitmap of 6 bytes
    (46 bytes with its header and palette) into its whole picture through StretchDIBits."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, 6, 0, 0, 2, 0) + bytes(8)
    bits = bytes([255, 7, 255, 9, 0, 1]) + b"\0\0"
    fixed = 8 + 16 + 6 * 4 + 8 * 4
    stretch = struct.pack("<II4i6i", 81, fixed + len(info) + len(bits), 0, 0, 99, 99, 0, 0, 0, 0, width, height)
    stretch += struct.pack("<8I", fixed, len(info), fixed + len(info), 6, 0, 0x00CC0020, 100, 100) + info + bits
    eof = struct.pack("<5I", 14, 20, 0, 16, 20)
    size = 88 + records * len(stretch) + len(eof)
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 88, 0, 0, 99, 99, 0, 0, 2499, 2499, 0x464D4520, 0x10000, size,
                         records + 2, 1, 0, 0, 0, 0, 1000, 1000, 250, 250)
    return header + stretch * records + eof


# --- WebP, JPEG, JPEG XL -------------------------------------------------------------------

class Bits:
    def __init__(self):
        self.value, self.count = 0, 0

    def put(self, value, bits):
        self.value |= value << self.count
        self.count += bits

    def bytes(self):
        n = (self.count + 7) // 8
        return self.value.to_bytes(n, "little")


def vp8l_one_colour(width, height):
    """A lossless WebP bitstream whose every prefix code has one symbol: no pixel takes a bit."""
    b = Bits()
    b.put(0x2F, 8)
    b.put(width - 1, 14)
    b.put(height - 1, 14)
    b.put(0, 1)  # no alpha
    b.put(0, 3)  # version
    b.put(0, 1)  # no transform
    b.put(0, 1)  # no colour cache
    b.put(0, 1)  # no meta prefix codes
    for _ in range(5):
        b.put(1, 1)  # simple code
        b.put(0, 1)  # one symbol
        b.put(0, 1)  # of one bit
        b.put(0, 1)  # symbol 0
    data = b.bytes()
    return data + (b"\0" if len(data) % 2 else b"")


def riff_chunk(kind, body):
    return kind + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def webp_lossless_tiny(width=10000, height=10000):
    body = b"WEBP" + riff_chunk(b"VP8L", vp8l_one_colour(width, height))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def u24(v):
    return struct.pack("<I", v)[:3]


def webp_one_frame_animation(width=10000, height=10000):
    vp8x = riff_chunk(b"VP8X", bytes([0x02, 0, 0, 0]) + u24(width - 1) + u24(height - 1))
    anim = riff_chunk(b"ANIM", bytes(4) + struct.pack("<H", 0))
    frame = u24(0) + u24(0) + u24(width - 1) + u24(height - 1) + u24(100) + b"\0"
    anmf = riff_chunk(b"ANMF", frame + riff_chunk(b"VP8L", vp8l_one_colour(width, height)))
    body = b"WEBP" + vp8x + anim + anmf
    return b"RIFF" + struct.pack("<I", len(body)) + body


def jpeg_progressive_tiny(width=10000, height=10000):
    """A progressive 8 x 8 JPEG from cjpeg with its frame header claiming width x height, cut after
    the first scan's header."""
    with tempfile.TemporaryDirectory() as scratch:
        ppm = os.path.join(scratch, "small.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6 8 8 255\n" + bytes([90, 140, 200]) * 64)
        data = subprocess.run(["cjpeg", "-progressive", "-sample", "1x1", "-optimize", ppm], check=True,
                              capture_output=True).stdout
    sof = data.index(b"\xff\xc2")
    data = data[:sof + 5] + struct.pack(">HH", height, width) + data[sof + 9:]
    sos = data.index(b"\xff\xda")
    length = struct.unpack(">H", data[sos + 2:sos + 4])[0]
    return data[:sos + 2 + length] + b"\0\0\xff\xd9"


def jxl_lossless(width=10000, height=10000):
    with tempfile.TemporaryDirectory() as scratch:
        pgm = os.path.join(scratch, "flat.pgm")
        with open(pgm, "wb") as f:
            f.write(b"P5 %d %d 255\n" % (width, height))
            row = bytes(((x * 7) >> 4) & 255 for x in range(width))
            for _ in range(height):
                f.write(row)
        out = os.path.join(scratch, "out.jxl")
        subprocess.run(["cjxl", "-d", "0", "-e", "1", pgm, out], check=True, capture_output=True)
        with open(out, "rb") as f:
            return f.read()


def avif_flat(chroma, width=10000, height=10000):
    """A flat picture avifenc codes in 2 KB whatever its size; chroma is 444 or 420."""
    planes = 3 if chroma == "444" else 1.5
    with tempfile.TemporaryDirectory() as scratch:
        y4m = os.path.join(scratch, "flat.y4m")
        with open(y4m, "wb") as f:
            f.write(b"YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C%s XCOLORRANGE=FULL\nFRAME\n" % (
                width, height, b"444" if chroma == "444" else b"420jpeg"))
            f.write(bytes([120]) * (width * height))
            f.write(bytes([140]) * int(width * height * (planes - 1)))
        out = os.path.join(scratch, "out.avif")
        subprocess.run(["avifenc", "-j", "2", "-s", "8", y4m, out], check=True, capture_output=True)
        with open(out, "rb") as f:
            return f.read()


# name: (writer, what it shows)
FILES = {
    "psp-shared-stream.psp": (psp_shared_stream, "1 x 100M padded rows, channels sharing one deflate stream"),
    "psp-own-streams.psp": (psp_own_streams, "1 x 25M padded rows, each channel its own deflate stream"),
    "psp-index-24bit.psp": (psp_index_at_24_bits, "palette-index channel in a 24-bit picture"),
    "tiff-float-5planes.tif": (lambda: tiff_float_tiles(5), "16 x 16 float, 5 planes, tiles 16384 x 4096"),
    "tiff-float-16planes.tif": (lambda: tiff_float_tiles(16), "16 x 16 float, 16 planes, tiles 16384 x 4096"),
    "tiff-float-big-claim.tif": (tiff_float_big_claim, "10000 x 10000 float in 16-byte deflate strips"),
    "heic-empty-extents.heic": (heic_empty_extents, "iloc entries of 0-byte fields, 65535 extents each"),
    "sgi-shared-rows.sgi": (sgi_shared_rows, "run-length rows sharing one row's bytes, ~100 MP"),
    "rla-shared-lines.rla": (rla_shared_lines, "scan lines sharing one line's bytes, ~100 MP"),
    "bmp-rle8-tiny.bmp": (bmp_rle8_tiny, "10000 x 10000 run-length bitmap of 6 bytes"),
    "gif-small-frame.gif": (gif_small_frame_big_screen, "1 x 1 frame on a 10000 x 10000 screen"),
    "emf-rle-bitmaps.emf": (emf_rle_records, "150 StretchDIBits of a 46-byte 10000 x 10000 RLE8 bitmap"),
    "webp-lossless-tiny.webp": (webp_lossless_tiny, "lossless WebP claiming 10000 x 10000"),
    "webp-one-frame.webp": (webp_one_frame_animation, "one-frame animated WebP, 10000 x 10000"),
    "jpeg-progressive-tiny.jpg": (jpeg_progressive_tiny, "progressive JPEG header claiming 10000 x 10000"),
    "jxl-lossless.jxl": (jxl_lossless, "lossless JPEG XL, 10000 x 10000"),
    "avif-flat-444.avif": (lambda: avif_flat("444"), "flat 10000 x 10000 AVIF, 4:4:4, 2 KB"),
    "avif-flat-420.avif": (lambda: avif_flat("420"), "flat 10000 x 10000 AVIF, 4:2:0, 2 KB"),
}


# The metafiles' rows live beside, in bench/cost/metafiles.py.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from metafiles import FILES as METAFILES  # noqa: E402

FILES.update(METAFILES)


# The small ones the tests keep (tests/imaging/fixtures/cost): each shows its fault in a few
# bytes and must be refused before the cost.
FIXTURES = {
    "psp-shared-stream.psp": (lambda: psp_shared_stream(1000), "channels sharing one deflate stream"),
    "psp-padded-rows.psp": (psp_padded_rows_cut, "1 x 30M rows padded to 4 bytes"),
    "psp-index-24bit.psp": (psp_index_at_24_bits, "palette-index channel in a 24-bit picture"),
    "tiff-float-16planes.tif": (lambda: tiff_float_tiles(16), "16 x 16 float, 16 planes, tiles 16384 x 4096"),
    "sgi-shared-rows.sgi": (sgi_shared_rows, "run-length rows sharing one row's bytes"),
    "rla-shared-lines.rla": (rla_shared_lines, "scan lines sharing one line's bytes"),
    "bmp-rle8-tiny.bmp": (bmp_rle8_tiny, "10000 x 10000 run-length bitmap of 6 bytes"),
    "gif-small-frame.gif": (gif_small_frame_big_screen, "1 x 1 frame on a 10000 x 10000 screen"),
    "tiff-float-big-claim.tif": (lambda: tiff_float_big_claim(10000, 3000), "float in 16-byte deflate strips"),
    "avif-flat-444.avif": (lambda: avif_flat("444"), "flat 10000 x 10000 AVIF, 4:4:4, 2 KB"),
}


def main():
    args = sys.argv[1:]
    table = FILES
    if args[:1] == ["--fixtures"]:
        table = FIXTURES
        args = args[1:]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = args[0]
    os.makedirs(folder, exist_ok=True)
    names = args[1:] or list(table)
    for name in names:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            continue
        writer, _ = table[name]
        try:
            data = writer()
        except (OSError, subprocess.CalledProcessError) as e:
            print(f"make_files: {name} skipped: {e}", file=sys.stderr)
            continue
        with open(path + ".part", "wb") as f:
            f.write(data)
        os.replace(path + ".part", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
