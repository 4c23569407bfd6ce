// Every extension of the registry reads a small fixture of its format and gives the pixels
// the fixture was made from (tests/imaging/fixtures/make_fixtures.sh); every decoder
// refuses a shortened file with an error and reads no byte outside its buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "imaging/format_registry.h"
#include "tests/imaging/fixture_util.h"

using namespace imaging;
using namespace imaging_test;

namespace {

// Which reference a fixture must decode to. Colour, Grey and Mono are the 5 by 3 tables, Quad is
// 16 by 16, and Alpha and AlphaBinary are 2 by 2 with an alpha channel.
enum class Pattern { Colour, Grey, Mono, Quad, Alpha, AlphaBinary };

// One row of the parameter table. The file name also gives the extension that
// RefusesShortenedFiles decodes with, through PictureExtension.
struct FixtureCase {
    const char* file;
    Pattern pattern;
    // The largest absolute difference allowed in each of red, green and blue, as Near checks it. A
    // tolerance of 0 means exact; the JPEG-based fixtures get 6 or 8 and alpha.tif gets 1.
    int tolerance;  // per channel; the lossy codecs get some
};

// Each entry becomes two tests, named after the file with every non-alphanumeric character turned
// into '_'. For example, "colour-24.bmp" becomes colour_24_bmp. File names must therefore stay
// distinct after that mapping.
const FixtureCase kFixtures[] = {
    {"quad.jpg", Pattern::Quad, 6},
    {"quad-progressive.jpg", Pattern::Quad, 6},
    {"quad-cmyk.jpg", Pattern::Quad, 8},
    {"colour.png", Pattern::Colour, 0},
    {"alpha.png", Pattern::Alpha, 0},
    {"colour.gif", Pattern::Colour, 0},
    {"alpha.gif", Pattern::AlphaBinary, 0},
    {"colour-24.bmp", Pattern::Colour, 0},
    {"colour-8.bmp", Pattern::Colour, 0},
    {"colour-v4.bmp", Pattern::Colour, 0},
    {"colour-rle8.rle", Pattern::Colour, 0},
    {"mono-1.dib", Pattern::Mono, 0},
    {"alpha.ico", Pattern::Alpha, 0},
    {"colour.tif", Pattern::Colour, 0},
    {"colour.tiff", Pattern::Colour, 0},
    {"quad-jpeg.tif", Pattern::Quad, 6},
    {"mono-g4.fax", Pattern::Mono, 0},
    {"mono-g3.tif", Pattern::Mono, 0},
    {"alpha.tif", Pattern::Alpha, 1},
    {"colour.eps", Pattern::Colour, 0},
    {"colour.tga", Pattern::Colour, 0},
    {"colour-rle.tga", Pattern::Colour, 0},
    {"alpha.vst", Pattern::Alpha, 0},
    {"grey.icb", Pattern::Grey, 0},
    {"colour-palette.win", Pattern::Colour, 0},
    {"colour.vda", Pattern::Colour, 0},
    {"colour-24.pcx", Pattern::Colour, 0},
    {"colour-8.pcc", Pattern::Colour, 0},
    {"mono-1.scr", Pattern::Mono, 0},
    {"colour.sgi", Pattern::Colour, 0},
    {"colour-rle.rgb", Pattern::Colour, 0},
    {"alpha.rgba", Pattern::Alpha, 0},
    {"grey.bw", Pattern::Grey, 0},
    {"colour.psd", Pattern::Colour, 0},
    {"colour-rle.pdd", Pattern::Colour, 0},
    {"grey.psd", Pattern::Grey, 0},
    {"colour-plain.ppm", Pattern::Colour, 0},
    {"colour-raw.ppm", Pattern::Colour, 0},
    {"colour-16.ppm", Pattern::Colour, 0},
    {"grey-plain.pgm", Pattern::Grey, 0},
    {"grey-raw.pgm", Pattern::Grey, 0},
    {"mono-plain.pbm", Pattern::Mono, 0},
    {"mono-raw.pbm", Pattern::Mono, 0},
};

// Compares red, green and blue separately and never alpha. For example, RGB(250, 3, 0) against
// RGB(255, 0, 0) with tolerance 6 differs by 5, 3 and 0, so it passes.
bool Near(TColor a, TColor b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Prints the packed TColor value in hex, at least six digits, for failure messages. The 16-byte
// buffer holds any 32-bit value.
std::string Hex(TColor c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(c));
    return text;
}

void ExpectPixel(const Picture& p, int x, int y, TColor want, int tolerance)
{
    // Non-fatal, so every wrong pixel of a pattern is reported, not just the first.
    const TColor got = p.Pixels.Pixel(x, y);
    EXPECT_TRUE(Near(got, want, tolerance)) << "pixel (" << x << ", " << y << ") is " << Hex(got) << ", want "
                                            << Hex(want);
}

void ExpectPattern(const Picture& p, Pattern pattern, int tolerance)
{
    switch (pattern) {
    case Pattern::Colour:
    case Pattern::Grey:
    case Pattern::Mono:
        ASSERT_EQ(p.Width(), 5);
        ASSERT_EQ(p.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // Grey repeats kGrey in all three channels. Mono maps a nonzero kMono entry to
                // black and zero to white.
                const TColor want = pattern == Pattern::Colour ? kColour[y][x]
                                    : pattern == Pattern::Grey ? RGB(kGrey[y][x], kGrey[y][x], kGrey[y][x])
                                    : kMono[y][x]              ? clBlack
                                                               : clWhite;
                ExpectPixel(p, x, y, want, tolerance);
            }
        // Only the three opaque patterns require no alpha; Quad does not check it.
        EXPECT_FALSE(p.HasAlpha());
        break;
    case Pattern::Quad:
        ASSERT_EQ(p.Width(), 16);
        ASSERT_EQ(p.Height(), 16);
        // Away from the edges between the quarters, where lossy codecs ring.
        for (int y : {1, 3, 5})
            for (int x : {1, 3, 5}) {
                // The samples are 1, 3 and 5 in each quarter and 10, 12 and 14 after the +9
                // offset. Rows and columns 6 to 9, around the boundary at 8, are never sampled.
                ExpectPixel(p, x, y, RGB(255, 0, 0), tolerance);
                ExpectPixel(p, x + 9, y, RGB(0, 255, 0), tolerance);
                ExpectPixel(p, x, y + 9, RGB(0, 0, 255), tolerance);
                ExpectPixel(p, x + 9, y + 9, RGB(255, 255, 255), tolerance);
            }
        break;
    case Pattern::Alpha:
    case Pattern::AlphaBinary:
        ASSERT_EQ(p.Width(), 2);
        ASSERT_EQ(p.Height(), 2);
        // Fatal, so the loop below only reads p.Alpha when the decoder reported an alpha channel.
        ASSERT_TRUE(p.HasAlpha());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                int cover = kAlphaCover[y][x];
                // Formats with on/off transparency only are compared to a thresholded cover. For
                // example, 200 becomes 255 and 100 becomes 0.
                if (pattern == Pattern::AlphaBinary)
                    cover = cover >= 128 ? 255 : 0;
                // Alpha is one value per pixel, row by row, and may be off by 1.
                EXPECT_NEAR(p.Alpha[static_cast<size_t>(y * 2 + x)], cover, 1) << "alpha at (" << x << ", " << y << ")";
                // The colour of a fully transparent pixel is not compared.
                if (cover)
                    ExpectPixel(p, x, y, kAlphaColour[y][x], tolerance);
            }
        break;
    }
}

class FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, LoadsTheExpectedPixels)
{
    const FixtureCase& c = GetParam();
    ExpectPattern(LoadPicture(FixturePath(c.file)), c.pattern, c.tolerance);
}

// Every prefix decodes or throws DecodeError (the sanitizers watch the reads); the first
// half of the file never decodes. (A JPEG shows whatever its scans hold once they have
// begun: it is cut before its first scan's data if that comes earlier.)
TEST_P(FixtureTest, RefusesShortenedFiles)
{
    const FixtureCase& c = GetParam();
    const std::vector<uint8_t> bytes = ReadFixture(c.file);
    ASSERT_GT(bytes.size(), 8u);
    const std::string extension = PictureExtension(c.file);
    // Keeps the number of decodes near 300 per file. A 1,000-byte file gets step 4 and tries the
    // 250 prefixes 0, 4, …, 996; a file under 300 bytes tries every prefix.
    const size_t step = bytes.size() / 300 + 1;
    // The empty prefix is included, and the whole file never is.
    for (size_t n = 0; n < bytes.size(); n += step) {
        try {
            // Decoding successfully and throwing DecodeError are both accepted here. Any other
            // exception fails the test.
            DecodePicture(std::span(bytes.data(), n), extension);
        } catch (const DecodeError&) {
        }
    }
    size_t half = bytes.size() / 2;
    // For example, a 2,000-byte JPEG whose first scan data starts at 600 is cut at 600 rather than
    // 1,000.
    if (extension == "jpg")
        half = std::min(half, FirstScanData(bytes));
    try {
        DecodePicture(std::span(bytes.data(), half), extension);
        ADD_FAILURE() << c.file << " cut in half was read without error";
    } catch (const DecodeError& e) {
        // A refusal must also carry a non-empty message.
        EXPECT_FALSE(std::string(e.what()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

}  // namespace
