// JPEG files as cameras, phones and careless copies leave them: data after the picture, a
// missing end marker, a file cut inside its scans, sizes past the picture size limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/area_scale.h"
#include "imaging/format_registry.h"
#include "tests/imaging/fixture_util.h"

using namespace imaging;
using namespace imaging_test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

// An MPF index (APP2 "MPF\0") right after the start marker, as Ultra HDR and multi-picture
// files carry; its content is only an index and does not matter to the primary picture.
Bytes WithMpfSegment(const Bytes& jpeg)
{
    Bytes out = {0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x0C, 'M', 'P', 'F', 0, 'I', 'I', 0x2A, 0, 8, 0};
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST(JpegVariants, ShowsThePrimaryPictureWhateverFollowsIt)
{
    const Bytes quad = ReadFixture("quad.jpg");
    const Bytes progressive = ReadFixture("quad-progressive.jpg");
    const Picture reference = DecodePicture(quad, "jpg");
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"without its end marker", Prefix(quad, quad.size() - 2)},
        {"a gain map appended (Ultra HDR)", Concat(WithMpfSegment(quad), progressive)},
        {"a preview and padding appended", Concat(Concat(quad, quad), Bytes(4000, 0))},
        {"garbage appended", Concat(quad, Bytes(100, 0xFF))},
    };
    for (const Case& c : cases) {
        try {
            const Picture p = DecodePicture(c.file, "jpg");
            EXPECT_EQ(p.Pixels, reference.Pixels) << c.name;
        } catch (const DecodeError& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
    const Bytes progressiveUnended = Prefix(progressive, progressive.size() - 2);
    EXPECT_EQ(DecodePicture(progressiveUnended, "jpg").Pixels, DecodePicture(progressive, "jpg").Pixels);
}

// A file cut anywhere after its first scan's data has begun shows what it holds (a
// progressive one also when cut inside the tables between its scans); one that ends before
// any scan data is refused.
TEST(JpegVariants, CutFilesDecodeOnceTheirScanDataHasBegun)
{
    for (const char* name : {"quad.jpg", "quad-progressive.jpg", "quad-cmyk.jpg"}) {
        const Bytes file = ReadFixture(name);
        const size_t scan = FirstScanData(file);
        ASSERT_GT(scan, 0u) << name;
        for (size_t n = scan + 1; n < file.size(); ++n) {
            try {
                const Picture p = DecodePicture(Prefix(file, n), "jpg");
                EXPECT_EQ(p.Width(), 16) << name << " cut to " << n;
                EXPECT_EQ(p.Height(), 16) << name << " cut to " << n;
            } catch (const DecodeError& e) {
                ADD_FAILURE() << name << " cut to " << n << ": " << e.what();
            }
        }
        for (size_t n : {scan, scan - 3, scan / 2}) {
            try {
                DecodePicture(Prefix(file, n), "jpg");
                ADD_FAILURE() << name << " cut to " << n << " bytes was read";
            } catch (const DecodeError& e) {
                EXPECT_STREQ(e.what(), "Truncated JPEG data") << name << " cut to " << n;
            }
        }
    }
}

// A grey baseline JPEG of width x height whose Huffman tables give one-bit codes: every
// block is a DC difference of 0 and an end of block, two bits, so the scan data is all
// zero bytes, blocks / 4 of them when whole; scanBytes cuts it shorter.
Bytes FlatJpeg(uint16_t width, uint16_t height, size_t scanBytes = SIZE_MAX)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    b.insert(b.end(), 64, 1);  // every quantizer 1
    const Bytes frame = {0xFF, 0xC0, 0x00, 0x0B, 8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                         static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 1, 1, 0x11, 0};
    b.insert(b.end(), frame.begin(), frame.end());
    for (uint8_t table : {0x00, 0x10}) {  // DC 0, AC 0: one code of one bit, for symbol 0
        const Bytes dht = {0xFF, 0xC4, 0x00, 0x14, table, 1};
        b.insert(b.end(), dht.begin(), dht.end());
        b.insert(b.end(), 15, 0);
        b.push_back(0);
    }
    const Bytes scan = {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 63, 0};
    b.insert(b.end(), scan.begin(), scan.end());
    const size_t blocks = size_t{(width + 7u) / 8u} * ((height + 7u) / 8u);
    b.insert(b.end(), std::min(scanBytes, (blocks + 3) / 4), 0);
    b.push_back(0xFF), b.push_back(0xD9);
    return b;
}

// A file whose scans hold what a 10008 x 10000 picture takes: libjpeg decodes it at half
// size.
TEST(JpegVariants, PicturesPastTheSizeLimitAreDecodedScaledDown)
{
    const Picture p = DecodePicture(FlatJpeg(10008, 10000), "jpg");
    ASSERT_EQ(p.Width(), 5004);
    ASSERT_EQ(p.Height(), 5000);
    for (const auto& [x, y] : {std::pair{0, 0}, {3000, 3000}, {5003, 4999}})
        EXPECT_EQ(p.Pixels.Pixel(x, y), RGB(128, 128, 128)) << x << "," << y;
}

// Every block costs at least a bit of its scan data. A header claiming far more blocks
// than the scans hold bits is refused before anything is allocated for them (a progressive
// picture would otherwise take all its coefficients, 128 bytes a block, for a file of a
// hundred bytes); a file cut short within what any file may claim still shows.
TEST(JpegVariants, PicturesTheirScansCannotFillAreRefused)
{
    // The header of a small picture made to claim a large one, and the same data cut.
    auto claiming = [](const char* fixture, uint8_t sof, uint16_t width, uint16_t height) {
        Bytes file = ReadFixture(fixture);
        const uint8_t marker[] = {0xFF, sof};
        const auto at = static_cast<size_t>(std::search(file.begin(), file.end(), std::begin(marker), std::end(marker)) -
                                            file.begin());
        EXPECT_LT(at, file.size()) << fixture;
        file[at + 5] = static_cast<uint8_t>(height >> 8), file[at + 6] = static_cast<uint8_t>(height);
        file[at + 7] = static_cast<uint8_t>(width >> 8), file[at + 8] = static_cast<uint8_t>(width);
        return file;
    };
    struct Case {
        const char* what;
        Bytes file;
        bool refused;
    };
    const Case cases[] = {
        {"baseline 10008 x 10000", claiming("quad.jpg", 0xC0, 10008, 10000), true},
        {"progressive 10000 x 9999", claiming("quad-progressive.jpg", 0xC2, 10000, 9999), true},
        {"flat, a sixteenth of its scan data", FlatJpeg(10000, 9000, 10000 * 9000 / 64 / 4 / 16), true},
        {"flat, 5000 x 5000 cut to nothing", FlatJpeg(5000, 5000, 1), false},
        {"flat, three quarters of its scan data", FlatJpeg(10000, 9000, 10000 * 9000 / 64 / 4 * 3 / 4), false},
    };
    for (const Case& c : cases) {
        try {
            // Read for a small box: an eighth of the size, as the show would.
            DecodePicture(c.file, "jpg", {}, FitBox{200, 200});
            EXPECT_FALSE(c.refused) << c.what << " was read";
        } catch (const DecodeError& e) {
            EXPECT_TRUE(c.refused) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("too short for a"), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// A picture that will be shrunk smoothly into a box is decoded at the smallest DCT scale
// that still covers its fit there, the box turned with the picture when the picture lies
// on its side, and averaged down to the fit as it is read; the full size is kept for the
// fit. The reduced picture looks like the full one averaged down.
TEST(JpegVariants, DecodesTowardTheBoxItWillBeShrunkInto)
{
    const std::filesystem::path dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-jpeg-fit";
    std::filesystem::create_directories(dir);
    const std::string d = dir.string();
    const std::string command = "cd '" + d + "' && convert -size 400x640 gradient:red-blue -rotate 90 "
                                "-quality 95 flat.jpg && rm -f side.jpg && exiftool -q -q -n "
                                "-Orientation=6 -o side.jpg flat.jpg";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    struct Case {
        const char* file;
        FitBox box;
        int32_t width, height;          // as decoded, upright
        int32_t fullWidth, fullHeight;  // 0 x 0: not reduced
    } const cases[] = {
        {"flat.jpg", {}, 640, 400, 0, 0},
        {"flat.jpg", {100, 100}, 100, 62, 640, 400},   // fit 100 x 62: 2/8, then averaged
        {"flat.jpg", {400, 250}, 400, 250, 640, 400},  // fit exactly 5/8
        {"flat.jpg", {399, 250}, 399, 249, 640, 400},  // fit 399 x 249: still 5/8
        {"flat.jpg", {1000, 1000}, 640, 400, 0, 0},    // enlarged: nothing to gain
        {"side.jpg", {}, 400, 640, 0, 0},
        {"side.jpg", {800, 400}, 250, 400, 400, 640},  // fit 250 x 400 upright: 5/8
        {"side.jpg", {100, 100}, 62, 100, 400, 640},   // fit 62 x 100 upright: 2/8
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.file) + " into " + std::to_string(c.box.width) + "x" +
                                 std::to_string(c.box.height);
        const Picture p = LoadPicture(dir / c.file, c.box);
        EXPECT_EQ(p.Width(), c.width) << name;
        EXPECT_EQ(p.Height(), c.height) << name;
        EXPECT_EQ(p.FullWidth, c.fullWidth) << name;
        EXPECT_EQ(p.FullHeight, c.fullHeight) << name;
        if (c.fullWidth == 0)
            continue;
        const Bitmap full = AreaScale(LoadPicture(dir / c.file).Pixels, p.Width(), p.Height());
        int worst = 0;
        for (int32_t y = 0; y < p.Height(); ++y)
            for (int32_t x = 0; x < 3 * p.Width(); ++x)
                worst = std::max(worst, std::abs(p.Pixels.Row(y)[x] - full.Row(y)[x]));
        EXPECT_LE(worst, 8) << name;
    }
}

}  // namespace
