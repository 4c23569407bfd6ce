// Bitmap header versions, bit-field layouts and run-length records, written byte by byte
// so that each case holds exactly the variant it names.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "imaging/format_registry.h"
#include "tests/imaging/fixture_util.h"

using namespace imaging;
using namespace imaging_test;

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int s = 0; s < 4; ++s)
        b[at + s] = static_cast<uint8_t>(v >> (8 * s));
}

void Append(Bytes& b, uint32_t v, int bytes)
{
    for (int s = 0; s < bytes; ++s)
        b.push_back(static_cast<uint8_t>(v >> (8 * s)));
}

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };
constexpr uint32_t kEmbedded = 0x4D424544;  // 'MBED'
constexpr uint32_t kLinked = 0x4C494E4B;    // 'LINK'

struct Dib {
    uint32_t headerSize = 40;
    int32_t width = 5, height = 3;
    uint16_t bpp = 24;
    uint32_t compression = kRgb;
    uint32_t masks[4] = {};      // in the header from 52 bytes on, else after it for bit fields
    uint32_t colourSpace = 0;    // V4 and V5
    Bytes profile;               // V5: stored after the pixels, its offset in the header
};

// A whole file: headers, masks (after a 40-byte header), palette, then pixels as given.
Bytes MakeBmp(const Dib& d, const Bytes& palette, const Bytes& pixels)
{
    Bytes b(14 + d.headerSize, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 14, d.headerSize);
    Put32(b, 18, static_cast<uint32_t>(d.width));
    Put32(b, 22, static_cast<uint32_t>(d.height));
    b[26] = 1;
    b[28] = static_cast<uint8_t>(d.bpp);
    Put32(b, 30, d.compression);
    Put32(b, 34, static_cast<uint32_t>(pixels.size()));
    if (d.headerSize >= 52)
        for (int i = 0; i < (d.headerSize >= 56 ? 4 : 3); ++i)
            Put32(b, 14 + 40 + 4 * i, d.masks[i]);
    if (d.headerSize >= 108)
        Put32(b, 14 + 56, d.colourSpace);
    if (d.headerSize == 40 && d.compression == kBitFields)
        for (int i = 0; i < 3; ++i)
            Append(b, d.masks[i], 4);
    b.insert(b.end(), palette.begin(), palette.end());
    Put32(b, 10, static_cast<uint32_t>(b.size()));
    b.insert(b.end(), pixels.begin(), pixels.end());
    if (d.headerSize == 124 && !d.profile.empty()) {
        Put32(b, 14 + 112, static_cast<uint32_t>(b.size() - 14));
        Put32(b, 14 + 116, static_cast<uint32_t>(d.profile.size()));
        b.insert(b.end(), d.profile.begin(), d.profile.end());
    }
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

// Rows bottom-up, each pixel value little-endian in bpp / 8 bytes, rows padded to 4 bytes.
Bytes PackRows(int width, int height, int bpp, const std::function<uint32_t(int, int)>& value)
{
    Bytes out;
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < width; ++x)
            Append(out, value(x, y), bpp / 8);
        out.resize(start + (out.size() - start + 3) / 4 * 4, 0);
    }
    return out;
}

uint32_t ColourPixel(int x, int y)
{
    const TColor c = kColour[y][x];
    return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

void ExpectColourPattern(const Picture& p, const std::string& what)
{
    ASSERT_EQ(p.Width(), 5) << what;
    ASSERT_EQ(p.Height(), 3) << what;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(p.Pixels.Pixel(x, y), kColour[y][x]) << what << " at (" << x << ", " << y << ")";
}

// Without BI_BITFIELDS the masks of a V4 or V5 header mean nothing: writers leave them zero
// or fill them, and the pixels are plain blue, green, red either way. A colour profile
// after the pixels, embedded or linked, changes nothing about where the pixels are.
TEST(BmpVariants, PlainPixelsWhateverTheHeaderMasksSay)
{
    struct Case {
        const char* name;
        uint32_t headerSize;
        uint16_t bpp;
        uint32_t masks[4];
        uint32_t colourSpace;
        const char* profile;
    };
    const Case cases[] = {
        {"V4 24-bit, zero masks", 108, 24, {0, 0, 0, 0}, 0, ""},
        {"V5 24-bit, zero masks", 124, 24, {0, 0, 0, 0}, 0, ""},
        {"V5 32-bit, zero masks", 124, 32, {0, 0, 0, 0}, 0, ""},
        {"V3 32-bit, zero masks", 56, 32, {0, 0, 0, 0}, 0, ""},
        {"V5 32-bit, masks of another layout", 124, 32, {0xFF, 0xFF00, 0xFF0000, 0}, 0, ""},
        {"V5 24-bit, embedded profile", 124, 24, {0, 0, 0, 0}, kEmbedded, "profile bytes, not pixels"},
        {"V5 24-bit, linked profile", 124, 24, {0, 0, 0, 0}, kLinked, "/usr/share/color/icc/sRGB.icc"},
    };
    for (const Case& c : cases) {
        Dib d;
        d.headerSize = c.headerSize;
        d.bpp = c.bpp;
        std::memcpy(d.masks, c.masks, sizeof d.masks);
        d.colourSpace = c.colourSpace;
        d.profile.assign(c.profile, c.profile + std::strlen(c.profile));
        ExpectColourPattern(DecodePicture(MakeBmp(d, {}, PackRows(5, 3, c.bpp, ColourPixel)), "bmp"), c.name);
    }
}

// 16-bit pixels: without BI_BITFIELDS five bits each for red, green and blue; with it the
// masks say, and every field, however narrow, is stretched to 0..255.
TEST(BmpVariants, BitFieldsAreScaledToTheFullRange)
{
    struct Case {
        const char* name;
        uint32_t headerSize;
        uint32_t compression;
        uint32_t masks[3];
        uint32_t pixel;
        TColor want;
    };
    const Case cases[] = {
        {"default 5-5-5, white", 124, kRgb, {0, 0, 0}, 0x7FFF, RGB(255, 255, 255)},
        {"default 5-5-5, 1-2-3", 40, kRgb, {0, 0, 0}, 1 << 10 | 2 << 5 | 3, RGB(8, 16, 25)},
        {"5-6-5", 40, kBitFields, {0xF800, 0x07E0, 0x001F}, 31 << 11 | 32 << 5 | 16, RGB(255, 130, 132)},
        {"4-4-4 of 4-4-4-4", 40, kBitFields, {0x0F00, 0x00F0, 0x000F}, 0xF1A5, RGB(17, 170, 85)},
        {"2-3-1 in a V5 header", 124, kBitFields, {0x0030, 0x000E, 0x0001}, 0x2B, RGB(170, 182, 255)},
        {"3-3-2", 108, kBitFields, {0x00E0, 0x001C, 0x0003}, 0x93, RGB(146, 146, 255)},
        {"1-1-1", 40, kBitFields, {0x4, 0x2, 0x1}, 0x5, RGB(255, 0, 255)},
    };
    for (const Case& c : cases) {
        Dib d;
        d.headerSize = c.headerSize;
        d.bpp = 16;
        d.width = 1, d.height = 1;
        d.compression = c.compression;
        std::memcpy(d.masks, c.masks, sizeof c.masks);
        const Picture p = DecodePicture(MakeBmp(d, {}, PackRows(1, 1, 16, [&](int, int) { return c.pixel; })), "bmp");
        EXPECT_EQ(p.Pixels.Pixel(0, 0), c.want) << c.name;
    }
}

// Run-length records: the pixels a delta, an end of line or an early end passes over are
// black, as in a new bitmap, even where palette entry 0 is another colour.
TEST(BmpVariants, RunLengthSkippedPixelsAreBlack)
{
    const Bytes palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};  // red (index 0), green, blue
    struct Case {
        const char* name;
        uint32_t compression;
        Bytes data;
        const char* rows[3];  // top row first: r, g, b for palette colours, . for black
    };
    const Case cases[] = {
        {"RLE8 delta", kRle8, {2, 1, 0, 2, 1, 1, 2, 2, 0, 1}, {".....", "...bb", "gg..."}},
        {"RLE8 end of line and early end", kRle8, {1, 2, 0, 0, 3, 0, 0, 1}, {".....", "rrr..", "b...."}},
        {"RLE8 literal run", kRle8, {0, 3, 2, 1, 0, 0, 0, 0, 1, 1, 0, 1}, {".....", "g....", "bgr.."}},
        {"RLE4 delta, run and literal", kRle4, {0, 2, 1, 0, 3, 0x21, 0, 0, 0, 3, 0x12, 0x00, 0, 1},
         {"....", "gbr.", ".bgb"}},
    };
    for (const Case& c : cases) {
        Dib d;
        d.bpp = c.compression == kRle4 ? 4 : 8;
        d.width = c.compression == kRle4 ? 4 : 5;
        d.compression = c.compression;
        Bytes pal = palette;
        pal.resize((size_t{1} << d.bpp) * 4, 0);
        const Picture p = DecodePicture(MakeBmp(d, pal, c.data), "rle");
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < d.width; ++x) {
                const char want = c.rows[y][x];
                const TColor colour = want == 'r'   ? RGB(255, 0, 0)
                                      : want == 'g' ? RGB(0, 255, 0)
                                      : want == 'b' ? RGB(0, 0, 255)
                                                    : clBlack;
                EXPECT_EQ(p.Pixels.Pixel(x, y), colour) << c.name << " at (" << x << ", " << y << ")";
            }
    }
}

}  // namespace
