// Orientation: the turn itself, reading it from EXIF blocks, and photos whose EXIF says
// how they stand (written at test time by exiftool, as cameras and photo tools write it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "imaging/format_registry.h"
#include "imaging/orientation.h"
#include "tests/imaging/fixture_util.h"
#include "tests/imaging/orientation_cases.h"

using namespace imaging;
using namespace imaging_test;

namespace {

using Bytes = std::vector<uint8_t>;

// The stored top-left, top-right and bottom-left colours must land where the case says.
void ExpectCorners(const Picture& p, const OrientationCase& o, int storedWidth, int storedHeight, TColor topLeft,
                   TColor topRight, TColor bottomLeft, int tolerance, const std::string& what)
{
    ASSERT_EQ(p.Width(), o.swapsSides ? storedHeight : storedWidth) << what;
    ASSERT_EQ(p.Height(), o.swapsSides ? storedWidth : storedHeight) << what;
    // One pixel in from the corner: lossy codecs blur the very edge less than the inside.
    auto at = [&](std::pair<int, int> corner) {
        const int inset = tolerance ? 1 : 0;
        const int x = corner.first ? p.Width() - 1 - inset : inset, y = corner.second ? p.Height() - 1 - inset : inset;
        return p.Pixels.Pixel(x, y);
    };
    const std::pair<TColor, TColor> checks[] = {{at(o.topLeft), topLeft}, {at(o.topRight), topRight},
                                                {at(o.bottomLeft), bottomLeft}};
    for (const auto& [got, want] : checks)
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), tolerance)
                << what;
}

TEST(Orientation, TurnsPixelsAndAlphaTogether)
{
    for (const OrientationCase& o : kOrientations) {
        Picture p = NewPicture("test", 5, 3, true);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                p.Pixels.SetPixel(x, y, kColour[y][x]);
                p.Alpha[static_cast<size_t>(y * 5 + x)] = static_cast<uint8_t>(10 * (y * 5 + x));
            }
        ApplyOrientation(p, o.orientation);
        const std::string what = "orientation " + std::to_string(o.orientation);
        ExpectCorners(p, o, 5, 3, kColour[0][0], kColour[0][4], kColour[2][0], 0, what);
        // Every pixel keeps its own coverage.
        for (int y = 0; y < p.Height(); ++y)
            for (int x = 0; x < p.Width(); ++x) {
                const int index = p.Alpha[static_cast<size_t>(y * p.Width() + x)] / 10;
                EXPECT_EQ(p.Pixels.Pixel(x, y), kColour[index / 5][index % 5]) << what;
            }
    }
    // A picture larger than the tiles the turn works in: every pixel carries its stored
    // place (x in red, y in green), and lands where the corners say.
    constexpr int w = 150, h = 70;
    for (const OrientationCase& o : kOrientations) {
        Picture p = NewPicture("test", w, h, true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                p.Pixels.SetPixel(x, y, RGB(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7));
                p.Alpha[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(x + y);
            }
        ApplyOrientation(p, o.orientation);
        const int ow = p.Width(), oh = p.Height();
        int misplaced = 0;
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                const TColor c = p.Pixels.Pixel(x, y);
                const int sx = GetRValue(c), sy = GetGValue(c);
                const int wantX = o.topLeft.first * (ow - 1) + (o.topRight.first - o.topLeft.first) * sx +
                                  (o.bottomLeft.first - o.topLeft.first) * sy;
                const int wantY = o.topLeft.second * (oh - 1) + (o.topRight.second - o.topLeft.second) * sx +
                                  (o.bottomLeft.second - o.topLeft.second) * sy;
                misplaced += wantX != x || wantY != y || p.Alpha[static_cast<size_t>(y * ow + x)] != ((sx + sy) & 255);
            }
        EXPECT_EQ(misplaced, 0) << "orientation " << o.orientation;
    }

    Picture untouched = NewPicture("test", 5, 3);
    untouched.Pixels.SetPixel(0, 0, clWhite);
    for (int value : {0, 1, 9, -1}) {
        Picture p = untouched;
        ApplyOrientation(p, value);
        EXPECT_EQ(p.Pixels, untouched.Pixels) << value;
    }
}

// An EXIF block: optional "Exif\0\0", a TIFF header in either byte order, IFD0 with the
// Orientation entry (type SHORT).
Bytes ExifBlock(bool header, bool bigEndian, uint16_t orientation, uint16_t type = 3)
{
    Bytes b;
    if (header)
        b = {'E', 'x', 'i', 'f', 0, 0};
    auto put16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(bigEndian ? v >> 8 : v));
        b.push_back(static_cast<uint8_t>(bigEndian ? v : v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(static_cast<uint16_t>(bigEndian ? v >> 16 : v));
        put16(static_cast<uint16_t>(bigEndian ? v : v >> 16));
    };
    b.push_back(bigEndian ? 'M' : 'I'), b.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);
    put16(1);
    put16(0x0112), put16(type), put32(1), put16(orientation), put16(0);
    put32(0);
    return b;
}

TEST(Orientation, ReadFromExifBlocks)
{
    struct Case {
        const char* name;
        Bytes block;
        int want;
    };
    const Case cases[] = {
        {"APP1 payload, little-endian", ExifBlock(true, false, 6), 6},
        {"APP1 payload, big-endian", ExifBlock(true, true, 8), 8},
        {"eXIf chunk (no Exif header)", ExifBlock(false, true, 3), 3},
        {"value out of range", ExifBlock(true, false, 9), 1},
        {"not a SHORT", ExifBlock(true, false, 6, 4), 1},
        {"cut short", [] { Bytes b = ExifBlock(true, false, 6); b.resize(20); return b; }(), 1},
        {"empty", Bytes{}, 1},
        {"garbage", Bytes(40, 0xA5), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExifOrientation(c.block), c.want) << c.name;
}

// A 32 x 16 photo, its quarters red, green / blue, white, given each orientation by
// exiftool (one run for all of them); and a PNG with an eXIf chunk.
TEST(Orientation, PhotosStandAsTheirExifSays)
{
    const std::filesystem::path dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-orientation";
    std::filesystem::create_directories(dir);
    const std::string d = dir.string();
    std::string command = "cd '" + d + "' && convert '(' -size 16x8 xc:red xc:lime +append ')' "
                          "'(' -size 16x8 xc:blue xc:white +append ')' -append -quality 95 base.jpg && "
                          "convert base.jpg base.png && rm -f o*.jpg o*.png && exiftool";
    for (const OrientationCase& o : kOrientations) {
        const std::string n = std::to_string(o.orientation);
        command += " -Orientation=" + n + " -o o" + n + ".jpg base.jpg -execute";
    }
    command += " -Orientation=6 -o o6.png base.png -common_args -q -q -n";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const OrientationCase& o : kOrientations) {
        const std::string name = "o" + std::to_string(o.orientation) + ".jpg";
        ExpectCorners(LoadPicture(dir / name), o, 32, 16, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), 12, name);
    }
    ExpectCorners(LoadPicture(dir / "o6.png"), kOrientations[5], 32, 16, RGB(255, 0, 0), RGB(0, 255, 0),
                  RGB(0, 0, 255), 12, "o6.png");
}

}  // namespace
