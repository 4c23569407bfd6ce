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

// A header claiming 10008 x 10000 over the scan data of the 16 x 16 quad picture: libjpeg
// decodes it at half size, the quad's four 8 x 8 blocks side by side at the top left
// (4 x 4 each now), and grey where the data ran out.
TEST(JpegVariants, PicturesPastTheSizeLimitAreDecodedScaledDown)
{
    Bytes file = ReadFixture("quad.jpg");
    const uint8_t marker[] = {0xFF, 0xC0};
    const auto sof = std::search(file.begin(), file.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(sof, file.end());
    const size_t at = static_cast<size_t>(sof - file.begin());
    file[at + 5] = 10000 >> 8, file[at + 6] = 10000 & 0xFF;  // height
    file[at + 7] = 10008 >> 8, file[at + 8] = 10008 & 0xFF;  // width
    const Picture p = DecodePicture(file, "jpg");
    ASSERT_EQ(p.Width(), 5004);
    ASSERT_EQ(p.Height(), 5000);
    const TColor want[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    for (int block = 0; block < 4; ++block) {
        const TColor got = p.Pixels.Pixel(4 * block + 1, 1);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want[block] >> shift & 0xFF), 12)
                << "block " << block;
    }
    EXPECT_EQ(p.Pixels.Pixel(3000, 3000), RGB(128, 128, 128));
}

// A picture that will be shrunk smoothly into a box is decoded at the smallest DCT scale
// that still covers its fit there, the box turned with the picture when the picture lies
// on its side; the full size is kept for the fit. The reduced picture looks like the full
// one averaged down.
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
        {"flat.jpg", {100, 100}, 160, 100, 640, 400},  // fit 100 x 62: 2/8
        {"flat.jpg", {400, 250}, 400, 250, 640, 400},  // fit exactly 5/8
        {"flat.jpg", {399, 250}, 400, 250, 640, 400},  // fit 399 x 249: still 5/8
        {"flat.jpg", {1000, 1000}, 640, 400, 0, 0},    // enlarged: nothing to gain
        {"side.jpg", {}, 400, 640, 0, 0},
        {"side.jpg", {800, 400}, 250, 400, 400, 640},  // fit 250 x 400 upright: 5/8
        {"side.jpg", {100, 100}, 100, 160, 400, 640},  // fit 62 x 100 upright: 2/8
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
