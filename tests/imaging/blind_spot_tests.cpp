// What the differential test cannot ask its references: files written byte by byte where
// a reference reads them wrongly (ImageMagick 6 turns bottom-left TGA upside down, Pillow 9
// clips 16-bit greys), and files whose extension and content disagree.
#include <gtest/gtest.h>

#include <string>

#include "imaging/format_registry.h"
#include "tests/imaging/fixture_util.h"

using namespace imaging;
using namespace imaging_test;

namespace {

using Bytes = std::vector<uint8_t>;

// A 24-bit uncompressed TGA of the colour pattern, rows stored from the corner the
// descriptor names (bit 5: top, bit 4: right).
Bytes MakeTga(bool top, bool right)
{
    Bytes b(18, 0);
    b[2] = 2;
    b[12] = 5, b[14] = 3, b[16] = 24;
    b[17] = static_cast<uint8_t>((top ? 0x20 : 0) | (right ? 0x10 : 0));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column) {
            const TColor c = kColour[top ? row : 2 - row][right ? 4 - column : column];
            b.push_back(GetBValue(c)), b.push_back(GetGValue(c)), b.push_back(GetRValue(c));
        }
    return b;
}

TEST(BlindSpots, TgaFromEveryOriginCorner)
{
    for (bool top : {false, true})
        for (bool right : {false, true}) {
            const Picture p = DecodePicture(MakeTga(top, right), "tga");
            ASSERT_EQ(p.Width(), 5);
            ASSERT_EQ(p.Height(), 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(p.Pixels.Pixel(x, y), kColour[y][x])
                        << (top ? "top" : "bottom") << (right ? "-right" : "-left") << " at (" << x << ", " << y << ")";
        }
}

// 16-bit greys are scaled to 8 bits, not clipped: 257 * v is v.
TEST(BlindSpots, SixteenBitGreysAreScaled)
{
    const uint16_t levels[] = {0, 257, 128 * 257, 200 * 257 + 128, 65535};
    const uint8_t want[] = {0, 1, 128, 200, 255};
    Bytes pgm = {'P', '5', ' ', '5', ' ', '1', ' ', '6', '5', '5', '3', '5', '\n'};
    for (uint16_t v : levels)
        pgm.push_back(static_cast<uint8_t>(v >> 8)), pgm.push_back(static_cast<uint8_t>(v));
    const Picture p = DecodePicture(pgm, "pgm");
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(p.Pixels.Pixel(x, 0), RGB(want[x], want[x], want[x])) << x;
}

// The extension decides the decoder; a PNG under another name fails with that format's error.
TEST(BlindSpots, ExtensionDecidesWhateverTheContent)
{
    const std::vector<uint8_t> png = ReadFixture("colour.png");
    struct Case {
        const char* extension;
        const char* error;
    };
    const Case cases[] = {
        {"pbm", "Invalid Netpbm signature"}, {"tif", "Invalid TIFF signature"}, {"bmp", "Invalid BMP signature"},
        {"gif", "Invalid GIF signature"},    {"psd", "Invalid PSD signature"},  {"pcx", "Invalid PCX signature"},
    };
    for (const Case& c : cases) {
        try {
            DecodePicture(png, c.extension);
            ADD_FAILURE() << "a PNG named ." << c.extension << " was read";
        } catch (const DecodeError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    EXPECT_EQ(DecodePicture(png, "png").Width(), 5);
}

}  // namespace
