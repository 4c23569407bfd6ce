#!/usr/bin/python3
"""Writes picture files in the variants Pillow and ImageMagick can write, and beside each
the pixels a reference decoder reads from it, for the differential test.

Usage: make_variants.py OUTDIR

OUTDIR/manifest.txt gets one line per variant, tab-separated:
    format  variant  file  reference.ppm  tolerance
The reference is RGB, transparent parts drawn over black as our pictures are flattened
((colour * alpha + 127) // 255). Each variant names its reference; the references' blind
spots are avoided here and covered by hand-written tests instead:
  - ImageMagick 6 writes and reads bottom-left TGA upside down: TGA is Pillow's alone.
  - Pillow 9 misreads RLE4 BMP and clips 16-bit greys: those go to ImageMagick (or by hand).
  - ImageMagick reads narrow BMP bit fields unscaled (4 bits as v << 4): Pillow for those.
"""
import concurrent.futures
import os
import subprocess
import sys

from PIL import Image, ImageOps

W, H = 23, 13  # odd sizes: rows need padding in most formats


def rgb_source():
    im = Image.new("RGB", (W, H))
    im.putdata([((x * 11 + y * 3) & 255, (y * 19 + x * 2) & 255, (x * y * 5 + 40) & 255)
                for y in range(H) for x in range(W)])
    return im


def rgba_source():
    im = rgb_source().convert("RGBA")
    im.putalpha(Image.frombytes("L", (W, H), bytes((x * 13 + y * 29) % 256 for y in range(H) for x in range(W))))
    return im


def grey_source():
    return Image.frombytes("L", (W, H), bytes((x * 11 + y * 7) & 255 for y in range(H) for x in range(W)))


def mono_source():
    return Image.frombytes("L", (W, H), bytes(255 * ((x + y) % 3 != 0) for y in range(H) for x in range(W))).convert("1")


def palette_source(colours=16):
    return rgb_source().quantize(colours, dither=Image.Dither.NONE)


SOURCES = {"rgb": rgb_source, "rgba": rgba_source, "grey": grey_source, "mono": mono_source,
           "palette": palette_source, "palette4": lambda: palette_source(4)}


def flatten(im):
    """RGB bytes of a Pillow picture, over black where it is transparent."""
    has_alpha = im.mode in ("RGBA", "LA", "PA") or "transparency" in im.info
    if not has_alpha:
        return im.convert("RGB").tobytes()
    rgba = im.convert("RGBA").tobytes()
    out = bytearray()
    for i in range(0, len(rgba), 4):
        a = rgba[i + 3]
        out += bytes((rgba[i + c] * a + 127) // 255 for c in range(3))
    return bytes(out)


def write_ppm(path, size, rgb):
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % size + rgb)


class Variants:
    def __init__(self, out):
        self.out = out
        self.rows = []
        self.im_writes = []   # (argv, file)
        self.im_reads = []    # (file, reference, drop alpha)

    def path(self, name):
        return os.path.join(self.out, name)

    def add(self, fmt, variant, name, tolerance, reference):
        self.rows.append((fmt, variant, name, name + ".ref.ppm", tolerance, reference))

    # Written by Pillow; read back by Pillow (or by ImageMagick when reference is "im").
    def pil(self, fmt, variant, source, name, tolerance=0, reference="pil", mode=None, **params):
        im = SOURCES[source]()
        if mode:
            im = im.convert(mode)
        im.save(self.path(name), **params)
        self.add(fmt, variant, name, tolerance, reference)

    # Written by ImageMagick from a source PNG; read back by ImageMagick unless Pillow is named.
    # coder, when given, names the output format ("TIFF64" for BigTIFF).
    def im(self, fmt, variant, source, name, args, tolerance=0, reference="im", coder=""):
        output = (coder + ":" if coder else "") + self.path(name)
        self.im_writes.append((["convert", self.path("source-%s.png" % source)] + args + [output], name))
        self.add(fmt, variant, name, tolerance, reference)

    # Bytes made here from another variant (data appended, say); Pillow reads the result.
    def derived(self, fmt, variant, name, make, tolerance=0):
        with open(self.path(name), "wb") as f:
            f.write(make())
        self.add(fmt, variant, name, tolerance, "pil")

    def run(self):
        for name, make in SOURCES.items():
            make().save(self.path("source-%s.png" % name))
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            runs = [pool.submit(subprocess.run, argv, check=True) for argv, _ in self.im_writes]
            for run in runs:
                run.result()
        for fmt, variant, name, ref, tolerance, reference in self.rows:
            if reference == "pil":
                im = Image.open(self.path(name))
                im = ImageOps.exif_transpose(im)
                write_ppm(self.path(ref), im.size, flatten(im) if fmt != "BMP" else im.convert("RGB").tobytes())
            else:
                self.im_reads.append((name, ref, fmt == "BMP"))
        # ImageMagick reads every file in one run per kind: turned upright, Lab and the
        # like to sRGB, alpha over black (or dropped, for BMP, whose fourth byte is no alpha).
        for drop in (False, True):
            batch = [(n, r) for n, r, d in self.im_reads if d == drop]
            if not batch:
                continue
            argv = ["convert"] + [self.path(n) + "[0]" for n, _ in batch] + ["-auto-orient", "-colorspace", "sRGB"]
            argv += ["-alpha", "off"] if drop else ["-background", "black", "-alpha", "remove", "-alpha", "off"]
            argv += ["-depth", "8", self.path("im-%d.ppm")]
            subprocess.run(argv, check=True)
            for i, (_, ref) in enumerate(batch):
                os.replace(self.path("im-%d.ppm" % i), self.path(ref))
        with open(self.path("manifest.txt"), "w") as f:
            for fmt, variant, name, ref, tolerance, _ in self.rows:
                f.write("%s\t%s\t%s\t%s\t%d\n" % (fmt, variant, name, ref, tolerance))


def exif_orientation(value):
    exif = Image.Exif()
    exif[0x0112] = value
    return exif.tobytes()


# Samples deeper than 8 bits that are not multiples of 257, so the scaling down is tested.
DEEP = ["-evaluate", "multiply", "0.9", "-depth", "16"]


def define(v):
    # BMP
    v.pil("BMP", "1-bit", "mono", "mono.bmp")
    v.pil("BMP", "8-bit grey palette", "grey", "grey.bmp")
    v.pil("BMP", "8-bit palette", "palette", "palette.bmp")
    v.pil("BMP", "24-bit", "rgb", "rgb.bmp")
    v.im("BMP", "V3 24-bit", "rgb", "rgb-v3.bmp", ["-define", "bmp:format=bmp3"])
    v.im("BMP", "V5 24-bit", "rgb", "rgb-v5.bmp", ["-type", "TrueColor"])
    v.im("BMP", "OS/2 24-bit", "rgb", "rgb-os2.bmp", ["-define", "bmp:format=bmp2"])
    v.im("BMP", "V5 32-bit with alpha", "rgba", "rgba-v5.bmp", [])
    v.im("BMP", "4-bit palette", "palette4", "palette4.bmp", ["-type", "Palette", "-colors", "4"])
    v.im("BMP", "RLE8", "palette", "rle8.bmp", ["-type", "Palette", "-compress", "RLE", "-define", "bmp:format=bmp3"])
    v.im("BMP", "16-bit 5-6-5", "rgb", "rgb565.bmp", ["-define", "bmp:subtype=RGB565"], 1, "pil")
    v.im("BMP", "16-bit 5-5-5", "rgb", "rgb555.bmp", ["-define", "bmp:subtype=RGB555"], 1, "pil")
    # PNG
    for mode, source in (("1", "mono"), ("L", "grey"), ("LA", "rgba"), ("P", "palette"), ("RGB", "rgb"), ("RGBA", "rgba")):
        v.pil("PNG", mode, source, "%s.png" % mode, mode=mode)
    v.pil("PNG", "palette with transparency", "palette", "palette-trns.png", transparency=3)
    for value in (5, 6):
        v.pil("PNG", "eXIf orientation %d" % value, "rgba", "exif%d.png" % value, exif=exif_orientation(value))
    v.im("PNG", "grey 2-bit", "grey", "grey2.png", ["-colorspace", "Gray", "-depth", "2"])
    v.im("PNG", "48-bit", "rgb", "rgb48.png", DEEP, 1, coder="PNG48")
    v.im("PNG", "64-bit", "rgba", "rgba64.png", DEEP, 1, coder="PNG64")
    v.im("PNG", "16-bit grey", "grey", "grey16.png", DEEP + ["-colorspace", "Gray", "-define", "png:bit-depth=16"], 1)
    v.im("PNG", "interlaced", "rgb", "interlaced.png", ["-interlace", "PNG"])
    # GIF
    v.pil("GIF", "palette", "palette", "palette.gif")
    v.pil("GIF", "grey", "grey", "grey.gif")
    v.pil("GIF", "transparent index", "palette", "trns.gif", transparency=5)
    v.pil("GIF", "interlaced", "palette", "interlaced.gif", interlace=True)
    v.im("GIF", "ImageMagick, transparent", "rgba", "im-trns.gif", ["-channel", "A", "-threshold", "50%", "+channel"])
    # JPEG (Pillow uses the same libjpeg with the same defaults)
    v.pil("JPEG", "grey", "grey", "grey.jpg", 1)
    for sub, name in ((0, "4:4:4"), (1, "4:2:2"), (2, "4:2:0")):
        v.pil("JPEG", name, "rgb", "rgb-%d.jpg" % sub, 1, subsampling=sub, quality=90)
    v.pil("JPEG", "progressive", "rgb", "progressive.jpg", 1, progressive=True)
    v.pil("JPEG", "optimised tables", "rgb", "optimised.jpg", 1, optimize=True)
    v.pil("JPEG", "quality 30", "rgb", "q30.jpg", 1, quality=30)
    v.pil("JPEG", "CMYK", "rgb", "cmyk.jpg", 2, mode="CMYK")
    for value in range(2, 9):
        v.pil("JPEG", "EXIF orientation %d" % value, "rgb", "exif%d.jpg" % value, 1, exif=exif_orientation(value))
    # jpegtran recodes losslessly: arithmetic coding, restart markers every MCU row.
    for variant, name, option in (("arithmetic coding", "arithmetic.jpg", ["-arithmetic"]),
                                  ("restart markers", "restart.jpg", ["-restart", "1"])):
        v.derived("JPEG", variant, name, lambda option=option: subprocess.run(
            ["jpegtran"] + option + [v.path("rgb-0.jpg")], check=True, capture_output=True).stdout, 1)
    v.derived("JPEG", "second picture appended", "appended.jpg",
              lambda: open(v.path("rgb-0.jpg"), "rb").read() + open(v.path("progressive.jpg"), "rb").read(), 1)
    # TIFF
    for compression in ("raw", "group3", "group4", "packbits"):
        v.pil("TIFF", "1-bit %s" % compression, "mono", "mono-%s.tif" % compression, compression=compression)
    v.pil("TIFF", "grey LZW", "grey", "grey-lzw.tif", compression="tiff_lzw")
    v.pil("TIFF", "palette", "palette", "palette.tif")
    for compression in ("raw", "tiff_lzw", "tiff_deflate", "packbits"):
        v.pil("TIFF", "RGB %s" % compression, "rgb", "rgb-%s.tif" % compression, compression=compression)
    v.pil("TIFF", "RGB JPEG", "rgb", "rgb-jpeg.tif", 1, compression="jpeg")
    v.pil("TIFF", "RGBA", "rgba", "rgba.tif")
    v.pil("TIFF", "CMYK", "rgb", "cmyk.tif", 1, mode="CMYK")
    v.im("TIFF", "16-bit big-endian", "rgb", "rgb16-msb.tif", DEEP + ["-define", "tiff:endian=msb"], 1)
    v.im("TIFF", "tiles", "rgb", "tiles.tif", ["-define", "tiff:tile-geometry=16x16"])
    v.im("TIFF", "planes", "rgb", "planes.tif", ["-interlace", "plane"])
    v.im("TIFF", "predictor", "rgb", "predictor.tif", ["-compress", "LZW", "-define", "tiff:predictor=2"])
    v.im("TIFF", "32-bit float", "rgb", "float32.tif", DEEP[:-1] + ["32", "-define", "quantum:format=floating-point"], 1)
    v.im("TIFF", "16-bit float", "rgb", "float16.tif", DEEP + ["-define", "quantum:format=floating-point"], 1)
    v.im("TIFF", "32-bit integer", "rgb", "int32.tif", DEEP[:-1] + ["32"], 1)
    v.im("TIFF", "grey with alpha", "rgba", "grey-alpha.tif", ["-colorspace", "Gray"], 1)
    v.im("TIFF", "BigTIFF", "rgb", "big.tif", [], coder="TIFF64")
    # ImageMagick's Lab strays from the CIE formulas by up to 0.3 in a* (and writes negative
    # 8-bit a* and b* one unit off), which the weak red of saturated greens magnifies into
    # several levels. The textbook values are checked exactly by the TIFF variant tests.
    v.im("TIFF", "Lab 16-bit", "rgb", "lab16.tif", ["-colorspace", "Lab", "-depth", "16"], 8)
    v.im("TIFF", "Lab 8-bit", "rgb", "lab8.tif", ["-colorspace", "Lab", "-depth", "8"], 24)
    for value, name in enumerate(("TopRight", "BottomRight", "BottomLeft", "LeftTop", "RightTop", "RightBottom",
                                  "LeftBottom"), start=2):
        v.im("TIFF", "orientation %d" % value, "rgb", "orient%d.tif" % value, ["-orient", name])
    # TGA: Pillow alone (see above)
    for source in ("grey", "palette", "rgb", "rgba"):
        v.pil("TGA", source, source, "%s.tga" % source)
        v.pil("TGA", source + " RLE", source, "%s-rle.tga" % source, compression="tga_rle")
    v.pil("TGA", "top-left origin", "rgb", "top.tga", orientation=1)
    # PCX
    for source in ("mono", "grey", "palette", "rgb"):
        v.pil("PCX", source, source, "%s.pcx" % source)
    v.im("PCX", "ImageMagick RGB", "rgb", "im.pcx", [], 0, "pil")
    # SGI
    for source in ("grey", "rgb", "rgba"):
        v.pil("SGI", source, source, "%s.sgi" % source)
    v.im("SGI", "RLE", "rgb", "rle.sgi", ["-compress", "RLE"], 0, "pil")
    v.im("SGI", "16-bit", "rgb", "rgb16.sgi", DEEP, 1)
    # Netpbm
    v.pil("Netpbm", "raw PBM", "mono", "mono.pbm")
    v.pil("Netpbm", "raw PGM", "grey", "grey.pgm")
    v.pil("Netpbm", "raw PPM", "rgb", "rgb.ppm")
    v.im("Netpbm", "plain PBM", "mono", "plain.pbm", ["-compress", "none"])
    v.im("Netpbm", "plain PGM", "grey", "plain.pgm", ["-compress", "none"])
    v.im("Netpbm", "plain PPM", "rgb", "plain.ppm", ["-compress", "none"])
    v.im("Netpbm", "16-bit PGM", "grey", "grey16.pgm", DEEP, 1)
    v.im("Netpbm", "16-bit PPM", "rgb", "rgb16.ppm", DEEP, 1)
    # Photoshop (the merged picture)
    v.im("PSD", "RGB", "rgb", "rgb.psd", [], 0, "pil")
    v.im("PSD", "grey", "grey", "grey.psd", ["-colorspace", "Gray"], 0, "pil")
    v.im("PSD", "RGB RLE", "rgb", "rle.psd", ["-compress", "RLE"], 0, "pil")
    # Icons: the largest image
    v.pil("ICO", "PNG images", "rgba", "icon.ico", sizes=[(8, 8), (16, 16)])
    v.im("ICO", "ImageMagick", "rgba", "im.ico", ["-resize", "16x16!"], 0, "pil")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    v = Variants(out)
    define(v)
    v.run()


if __name__ == "__main__":
    main()
