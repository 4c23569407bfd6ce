// Windows bitmaps (.bmp, .dib, .rle): the file header, then a device-independent bitmap of
// any header version (core, info, V4, V5, OS/2 2.x), 1 to 32 bits a pixel, uncompressed,
// run-length (RLE4, RLE8), bit fields, or an embedded JPEG or PNG.
//
// As the platform draws a bitmap, a 32-bit pixel's fourth byte is not transparency: only
// icons use it.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/dib.h"

namespace imaging {

namespace {

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (!m)
            return;
        while (!(m & 1u)) m >>= 1, ++shift;
        while (m & 1u) m >>= 1, ++bits;
    }
    // The channel's value scaled to 0..255.
    uint8_t operator()(uint32_t pixel) const
    {
        if (!bits)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
    }
};

struct Header {
    int64_t width = 0;
    int64_t height = 0;  // positive; topDown tells the row order
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = kRgb;
    uint32_t masks[4] = {};
    bool hasMasks = false;
    uint32_t coloursUsed = 0;
    size_t paletteEntrySize = 4;
};

void SetPixel(Picture& p, int64_t x, int64_t y, const std::array<uint8_t, 3>& bgr)
{
    uint8_t* out = p.Pixels.Row(static_cast<int32_t>(y)) + 3 * x;
    out[0] = bgr[0], out[1] = bgr[1], out[2] = bgr[2];
}

// The pixels a run-length bitmap may claim without runs to fill them (its moves and its early
// end leave the rest out): four megapixels, a few megabytes.
constexpr int64_t kRleFreePixels = 4'000'000;

// Run-length pictures are bottom-up: row 0 of the stream is the last row of the picture.
// Pixels the stream skips over (end of line, delta, early end) stay black.
void DecodeRle(ByteReader& in, Picture& p, const Header& h, const std::array<std::array<uint8_t, 3>, 256>& palette)
{
    const bool four = h.compression == kRle4;
    int64_t x = 0, y = 0;
    auto put = [&](uint8_t index) {
        if (x < h.width && y < h.height)
            SetPixel(p, x, h.topDown ? y : h.height - 1 - y, palette[index]);
        ++x;
    };
    while (y < h.height) {
        const uint8_t count = in.U8();
        const uint8_t value = in.U8();
        if (count) {
            for (int i = 0; i < count; ++i)
                put(four ? (i & 1 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0, ++y;
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // delta
            x += in.U8();
            y += in.U8();
        } else {  // literal run, padded to a 16-bit boundary
            const int bytes = four ? (value + 1) / 2 : value;
            std::span<const uint8_t> run = in.Bytes(static_cast<size_t>(bytes));
            for (int i = 0; i < value; ++i)
                put(four ? (i & 1 ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i]);
            if (bytes & 1)
                in.Skip(1);
        }
    }
}

}  // namespace

Picture DecodeDib(std::span<const uint8_t> dib, size_t pixelOffset, bool icon, const char* format)
{
    ByteReader in(dib, format);
    Header h;
    const uint32_t headerSize = in.U32LE();
    if (headerSize == 12) {
        h.width = in.U16LE();
        h.height = in.U16LE();
        in.Skip(2);
        h.bpp = in.U16LE();
        h.paletteEntrySize = 3;
    } else if (headerSize >= 16 && headerSize <= 124) {
        h.width = in.S32LE();
        h.height = in.S32LE();
        in.Skip(2);
        h.bpp = in.U16LE();
        if (headerSize >= 20)
            h.compression = in.U32LE();
        if (headerSize >= 36) {
            in.Skip(12);
            h.coloursUsed = in.U32LE();
        }
        // OS/2 2.x headers (16..64 bytes, other than 40 and the 52- and 56-byte Windows
        // ones) number compressions their own way.
        const bool os2 = headerSize == 64 || (headerSize != 40 && headerSize < 52);
        if (os2 && (h.compression == 3 || h.compression == 4))
            Fail(std::string("Unsupported ") + format + " compression (OS/2 " +
                 (h.compression == 3 ? "Huffman" : "RLE24") + ")");
        // The masks count only with bit fields: writers of V4 and V5 headers leave them zero,
        // or fill them with the plain layout, for BI_RGB pictures. From 52 bytes on they sit in
        // the header, else right after it.
        h.hasMasks = h.compression == kBitFields || h.compression == kAlphaBitFields;
        const bool masksInHeader = headerSize >= 52 && !os2;
        if (h.hasMasks) {
            in.Seek(masksInHeader ? 40 : headerSize);
            for (int i = 0; i < (h.compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3); ++i)
                h.masks[i] = in.U32LE();
        }
        if (masksInHeader || !h.hasMasks)
            in.Seek(headerSize);
    } else {
        Fail(std::string("Invalid ") + format + " header");
    }

    if (icon)
        h.height /= 2;
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    static constexpr int kDepths[] = {1, 2, 4, 8, 16, 24, 32};
    if (std::find(std::begin(kDepths), std::end(kDepths), h.bpp) == std::end(kDepths))
        Fail(std::string("Unsupported ") + format + " bit depth " + std::to_string(h.bpp));
    if (h.compression > kAlphaBitFields || (h.compression == kRle8 && h.bpp != 8) ||
        (h.compression == kRle4 && h.bpp != 4))
        Fail(std::string("Unsupported ") + format + " compression " + std::to_string(h.compression));
    CheckPictureSize(format, h.width, h.height);

    // Embedded JPEG or PNG: the pixel data is a whole file of that format.
    if (h.compression == kJpeg || h.compression == kPng) {
        in.Seek(pixelOffset ? pixelOffset : in.Position());
        DecodeSource inner{in.Rest(), {}};
        return h.compression == kJpeg ? DecodeJpeg(inner) : DecodePng(inner);
    }

    std::array<std::array<uint8_t, 3>, 256> palette{};
    if (h.bpp <= 8) {
        const uint32_t maxEntries = 1u << h.bpp;
        uint32_t entries = h.coloursUsed && h.coloursUsed < maxEntries ? h.coloursUsed : maxEntries;
        if (h.paletteEntrySize == 3)
            entries = maxEntries;
        for (uint32_t i = 0; i < entries; ++i) {
            std::span<const uint8_t> e = in.Bytes(h.paletteEntrySize);
            palette[i] = {e[0], e[1], e[2]};
        }
    } else if (h.coloursUsed && h.coloursUsed <= 256 && !icon) {
        // A palette beside true colour is only a hint for 8-bit displays.
        in.Skip(static_cast<size_t>(h.coloursUsed) * h.paletteEntrySize);
    }
    if (pixelOffset)
        in.Seek(pixelOffset);

    const bool rle = h.compression == kRle4 || h.compression == kRle8;
    const size_t stride = (static_cast<size_t>(h.width) * h.bpp + 31) / 32 * 4;
    // Uncompressed rows are all in the file: a header cannot make us allocate for more.
    if (!rle && in.Remaining() / stride < static_cast<size_t>(h.height))
        in.Truncated();
    // A run of 2 bytes gives at most 255 pixels. Moves and an early end may leave pixels out,
    // as icons and small drawings do, but a large picture must come with the runs to fill it.
    const int64_t pixels = int64_t{h.width} * h.height;
    if (rle && pixels > kRleFreePixels && in.Remaining() < static_cast<size_t>(pixels / 255 * 2))
        in.Truncated();
    const bool alphaFromPixels = icon && h.bpp == 32;
    Picture p = NewPicture(format, h.width, h.height, icon);

    if (rle) {
        DecodeRle(in, p, h, palette);
        return p;
    }

    if (!h.hasMasks) {
        if (h.bpp == 16) {
            h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
        } else {
            h.masks[0] = 0xFF0000, h.masks[1] = 0x00FF00, h.masks[2] = 0x0000FF;
        }
    }
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    const bool plainBgr = h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF;

    bool anyAlpha = false;
    for (int64_t row = 0; row < h.height; ++row) {
        std::span<const uint8_t> src = in.Bytes(stride);
        const int64_t y = h.topDown ? row : h.height - 1 - row;
        uint8_t* out = p.Pixels.Row(static_cast<int32_t>(y));
        uint8_t* alpha = icon ? p.Alpha.data() + y * h.width : nullptr;
        for (int64_t x = 0; x < h.width; ++x, out += 3) {
            if (h.bpp <= 8) {
                const size_t bit = static_cast<size_t>(x) * h.bpp;
                const int index = (src[bit / 8] >> (8 - h.bpp - bit % 8)) & ((1 << h.bpp) - 1);
                std::memcpy(out, palette[static_cast<size_t>(index)].data(), 3);
                continue;
            }
            if ((h.bpp == 24 || h.bpp == 32) && plainBgr) {
                const uint8_t* s = &src[static_cast<size_t>(x) * (h.bpp / 8)];
                out[0] = s[0], out[1] = s[1], out[2] = s[2];
                if (alphaFromPixels) {
                    alpha[x] = s[3];
                    anyAlpha |= s[3] != 0;
                }
                continue;
            }
            uint32_t pixel = 0;
            const size_t at = static_cast<size_t>(x) * (h.bpp / 8);
            for (int b = h.bpp / 8 - 1; b >= 0; --b)
                pixel = pixel << 8 | src[at + static_cast<size_t>(b)];
            out[0] = blue(pixel), out[1] = green(pixel), out[2] = red(pixel);
            if (alphaFromPixels) {
                alpha[x] = pixel >> 24;
                anyAlpha |= (pixel >> 24) != 0;
            }
        }
    }
    if (!icon)
        return p;

    // A 32-bit icon whose alpha is all zero was made for the AND mask, like every other icon.
    if (alphaFromPixels && anyAlpha)
        return p;
    const size_t maskStride = (static_cast<size_t>(h.width) + 31) / 32 * 4;
    for (int64_t row = 0; row < h.height; ++row) {
        std::span<const uint8_t> src = in.Bytes(maskStride);
        const int64_t y = h.topDown ? row : h.height - 1 - row;
        uint8_t* alpha = p.Alpha.data() + y * h.width;
        for (int64_t x = 0; x < h.width; ++x)
            alpha[x] = (src[static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    }
    return p;
}

int64_t DibPixels(std::span<const uint8_t> dib)
{
    if (dib.size() < 12)
        return 0;
    ByteReader in(dib, "DIB");
    const uint32_t headerSize = in.U32LE();
    if (headerSize == 12) {
        const int64_t width = in.U16LE();
        return width * in.U16LE();
    }
    if (headerSize < 16)
        return 0;
    const int64_t width = in.S32LE(), height = in.S32LE();
    return std::abs(width) * std::abs(height);
}

bool SniffBmp(std::span<const uint8_t> data)
{
    return data.size() >= 18 && data[0] == 'B' && data[1] == 'M' && data[14] >= 12 && data[15] == 0 &&
           data[16] == 0 && data[17] == 0;
}

Picture DecodeBmp(const DecodeSource& source)
{
    ByteReader in(source.data, "BMP");
    if (in.Size() >= 2 && !(source.data[0] == 'B' && source.data[1] == 'M'))
        Fail("Invalid BMP signature");
    in.Skip(10);
    const uint32_t offset = in.U32LE();
    // Writers that leave the offset zero or past the end mean "right after the palette".
    const size_t pixelOffset = offset > 14 && offset < source.data.size() ? offset - 14 : 0;
    return DecodeDib(source.data.subspan(14), pixelOffset, false, "BMP");
}

}  // namespace imaging
