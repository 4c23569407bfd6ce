// WebP, AVIF, HEIF and JPEG XL: files written at test time by the Debian encoders from
// small PNGs made by ImageMagick, read back through the registry. A format whose encoder is
// missing is skipped (scripts/bootstrap installs them all).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "imaging/format_registry.h"
#include "tests/imaging/orientation_cases.h"

using namespace imaging;
using namespace imaging_test;

namespace {

using Bytes = std::vector<uint8_t>;

struct Format {
    const char* extension;
    const char* name;  // as the decoder's errors say it
    const char* tool;
    // Shell command turning $in (a PNG) into $out, losslessly where the encoder can.
    const char* encode;
    int tolerance;  // per channel: 0 for an exact mode
    // Shell command turning $in (a PNG) into $out standing on its side: orientation 6,
    // given as the format's writers give it.
    const char* encodeTurned;
    // The file's header made to claim a picture past the size limit.
    Bytes (*claimHuge)(Bytes file);
};

void Put32BE(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A lossless WebP's VP8L header: 14 bits for width - 1 and for height - 1.
Bytes HugeWebp(Bytes b)
{
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "VP8L");
    b[21] = b[22] = b[23] = 0xFF;
    b[24] = static_cast<uint8_t>((b[24] & 0xF0) | 0x0F);  // 16384 x 16384
    return b;
}

// Every 'ispe' property (the picture's stored size) of an ISO media file.
Bytes HugeIspe(Bytes b)
{
    int patched = 0;
    for (size_t i = 4; i + 16 <= b.size(); ++i)
        if (std::string(b.begin() + i, b.begin() + i + 4) == "ispe") {
            Put32BE(b, i + 8, 12000);
            Put32BE(b, i + 12, 12000);
            ++patched;
        }
    EXPECT_GT(patched, 0);
    return b;
}

// A bare JPEG XL codestream that stops after its size header and default metadata.
Bytes JxlHeader(uint32_t width, uint32_t height)
{
    Bytes b = {0xFF, 0x0A};
    int bit = 0;
    auto put = [&](uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++bit) {
            if (bit % 8 == 0)
                b.push_back(0);
            b.back() |= static_cast<uint8_t>((value >> i & 1) << (bit % 8));
        }
    };
    put(0, 1);                    // not a small size
    put(2, 2), put(height - 1, 18);
    put(0, 3);                    // no ratio: the width follows
    put(2, 2), put(width - 1, 18);
    put(1, 1);                    // metadata all default
    b.resize(b.size() + 16, 0);
    return b;
}

Bytes HugeJxl(Bytes) { return JxlHeader(12000, 12000); }

const Format kFormats[] = {
    {"webp", "WebP", "cwebp", "cwebp -quiet -lossless -exact \"$in\" -o \"$out\"", 0,
     "cwebp -quiet -lossless \"$in\" -o \"$out\" && exiftool -q -q -overwrite_original -n -Orientation=6 \"$out\"",
     HugeWebp},
    {"avif", "AVIF", "avifenc", "avifenc --lossless \"$in\" \"$out\"", 0,
     "avifenc --lossless --irot 3 \"$in\" \"$out\"", HugeIspe},
    // Lossless HEVC in YCbCr: a step of rounding either way.
    {"heic", "HEIF", "heif-enc", "heif-enc -L -p chroma=444 -o \"$out\" \"$in\"", 8,
     "convert \"$in\" -quality 95 t.jpg && exiftool -q -q -n -overwrite_original -Orientation=6 t.jpg && "
     "heif-enc -q 90 -o \"$out\" t.jpg",
     HugeIspe},
    {"jxl", "JPEG XL", "cjxl", "cjxl -d 0 \"$in\" \"$out\"", 0,
     "convert \"$in\" -quality 95 t.jpg && exiftool -q -q -n -overwrite_original -Orientation=6 t.jpg && "
     "cjxl t.jpg \"$out\"",
     HugeJxl},
};

// Test names show the format, not the bytes of its row.
void PrintTo(const Format& f, std::ostream* out) { *out << f.name; }

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string ErrorOf(const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const DecodeError& e) {
        return e.what();
    }
    return "(no error)";
}

Bytes ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The pictures the tests start from, 32 x 16 in quarters red, green / blue, white (so that
// a lossy coder keeps each quarter's colour away from its borders and a turn shows):
// opaque, and with the quarters' coverage 255, 128 / 0, 255. Written as true-colour PNGs:
// heif-enc misreads palette ones.
const TColor kQuarterColour[2][2] = {{RGB(255, 0, 0), RGB(0, 255, 0)}, {RGB(0, 0, 255), RGB(255, 255, 255)}};
const uint8_t kQuarterCover[2][2] = {{255, 128}, {0, 255}};
const char kMakeSources[] =
    "convert '(' -size 16x8 xc:red xc:lime +append ')' '(' -size 16x8 xc:blue xc:white +append ')' -append "
    "PNG24:base.png && "
    "convert '(' -size 16x8 xc:red 'xc:rgba(0,255,0,0.502)' +append ')' "
    "'(' -size 16x8 'xc:rgba(0,0,255,0)' xc:white +append ')' -append PNG32:alpha.png";

class ModernFormat : public testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        if (std::system((std::string("command -v ") + GetParam().tool + " >/dev/null").c_str()) != 0)
            GTEST_SKIP() << GetParam().tool << " is not installed";
        // One scratch folder per test: ctest runs the cases in parallel.
        std::string name = std::string(GetParam().extension) + "-" +
                           testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            c = c == '/' ? '-' : c;
        m_dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-modern" / name;
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        ASSERT_TRUE(Run(kMakeSources));
    }

    bool Run(const std::string& command) const
    {
        return std::system(("cd '" + m_dir.string() + "' && " + command).c_str()) == 0;
    }

    // The file the format's command makes of the PNG (or JPEG) source.
    Bytes Encode(const char* command, const std::string& source)
    {
        const std::string out = source + "." + GetParam().extension;
        const std::string line = "in=" + source + " out=" + out + " && " + command + " >/dev/null 2>&1";
        EXPECT_TRUE(Run(line)) << line;
        return ReadBytes(m_dir / out);
    }

    std::filesystem::path m_dir;
};

// Each quarter's pixels, all of them for an exact coder, those two pixels or more from a
// quarter's border otherwise.
void ExpectQuarters(const Picture& p, int tolerance, const std::string& what, bool withCover = false)
{
    ASSERT_EQ(p.Width(), 32) << what;
    ASSERT_EQ(p.Height(), 16) << what;
    ASSERT_EQ(p.HasAlpha(), withCover) << what;
    const int margin = tolerance ? 2 : 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (x % 16 < margin || x % 16 >= 16 - margin || y % 8 < margin || y % 8 >= 8 - margin)
                continue;
            const int cover = withCover ? kQuarterCover[y / 8][x / 16] : 255;
            if (withCover) {
                ASSERT_NEAR(p.Alpha[static_cast<size_t>(y * 32 + x)], cover, tolerance) << what << " " << x << "," << y;
            }
            if (cover == 0)
                continue;  // encoders may change what nobody can see
            const TColor got = p.Pixels.Pixel(x, y), want = kQuarterColour[y / 8][x / 16];
            for (int shift : {0, 8, 16})
                ASSERT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), tolerance)
                    << what << " at " << x << "," << y;
        }
}

TEST_P(ModernFormat, DecodesByExtensionInAnyCaseAndBySignature)
{
    const Format& f = GetParam();
    const Bytes bytes = Encode(f.encode, "base.png");
    for (const std::string& extension : {std::string(f.extension), Upper(f.extension), std::string()})
        ExpectQuarters(DecodePicture(bytes, extension), f.tolerance, std::string(f.name) + " as ." + extension);
}

TEST_P(ModernFormat, KeepsCoverage)
{
    const Format& f = GetParam();
    ExpectQuarters(DecodePicture(Encode(f.encode, "alpha.png"), f.extension), f.tolerance, f.name, true);
}

// The stored 32 x 16 quarters turned as the orientation says: the stored top-left (red),
// top-right (green) and bottom-left (blue) corners where the case puts them.
void ExpectTurned(const Picture& p, const OrientationCase& o, const std::string& what)
{
    ASSERT_EQ(p.Width(), o.swapsSides ? 16 : 32) << what;
    ASSERT_EQ(p.Height(), o.swapsSides ? 32 : 16) << what;
    const std::pair<std::pair<int, int>, TColor> corners[] = {
        {o.topLeft, RGB(255, 0, 0)}, {o.topRight, RGB(0, 255, 0)}, {o.bottomLeft, RGB(0, 0, 255)}};
    for (const auto& [at, want] : corners) {
        // Two pixels in from the corner: lossy coders blur the very edge.
        const TColor got = p.Pixels.Pixel(at.first ? p.Width() - 3 : 2, at.second ? p.Height() - 3 : 2);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), 24)
                << what << ": corner " << at.first << "," << at.second;
    }
}

TEST_P(ModernFormat, StandsUpright)
{
    const Format& f = GetParam();
    ExpectTurned(DecodePicture(Encode(f.encodeTurned, "base.png"), f.extension), kOrientations[5], f.name);
}

TEST_P(ModernFormat, RefusesDamagedFilesNamingTheFormat)
{
    const Format& f = GetParam();
    const Bytes whole = Encode(f.encode, "base.png");
    const std::string truncated = std::string("Truncated ") + f.name + " data";
    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;  // the error starts so
    };
    const Case cases[] = {
        {"cut in half", Bytes(whole.begin(), whole.begin() + whole.size() / 2), truncated},
        {"cut after 8 bytes", Bytes(whole.begin(), whole.begin() + 8), truncated},
        {"no signature", Bytes(64, 0x5A), std::string("Invalid ") + f.name + " signature"},
        {"header past the size limit", f.claimHuge(whole), std::string(f.name) + " picture too large"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf([&] { DecodePicture(c.bytes, f.extension); });
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.what << ": " << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, ModernFormat, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.extension); });

// AVIF files carry a rotation (quarter turns anticlockwise) and a mirror (0 top to bottom,
// 1 left to right), applied in that order; each of the eight orientations, and a file that
// has both a rotation and an EXIF orientation, which must turn once.
TEST(ModernFormats, AvifRotationAndMirrorGiveEveryOrientation)
{
    if (std::system("command -v avifenc >/dev/null && command -v exiftool >/dev/null") != 0)
        GTEST_SKIP() << "avifenc or exiftool is not installed";
    const auto dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-modern" / "avif-turns";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* options;
        int orientation;
    };
    const Case cases[] = {
        {"", 1},           {"--imir 1", 2}, {"--irot 2", 3},           {"--imir 0", 4},
        {"--irot 1 --imir 0", 5}, {"--irot 3", 6}, {"--irot 1 --imir 1", 7}, {"--irot 1", 8},
        {"--irot 3 --exif six.exif", 6},
    };
    std::string command = "cd '" + dir.string() + "' && " + kMakeSources +
                          " && convert base.png t.jpg && exiftool -q -q -n -overwrite_original -Orientation=6 t.jpg"
                          " && exiftool -b -Exif t.jpg > six.exif";
    for (size_t i = 0; i < std::size(cases); ++i)
        command += std::string(" && avifenc --lossless ") + cases[i].options + " base.png " + std::to_string(i) +
                   ".avif >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (size_t i = 0; i < std::size(cases); ++i)
        ExpectTurned(LoadPicture(dir / (std::to_string(i) + ".avif")), kOrientations[cases[i].orientation - 1],
                     cases[i].options);
}

TEST(ModernFormats, AnimatedWebpShowsItsFirstFrame)
{
    if (std::system("command -v img2webp >/dev/null") != 0)
        GTEST_SKIP() << "img2webp is not installed";
    const auto dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-modern" / "animated";
    std::filesystem::create_directories(dir);
    // The first frame red over half-transparent, the second blue: only red and its
    // coverage may show.
    const std::string command = "cd '" + dir.string() +
                                "' && convert -size 8x4 xc:red 'xc:rgba(0,0,0,0.5)' +append first.png && "
                                "convert -size 16x4 xc:blue second.png && "
                                "img2webp -lossless -d 100 first.png second.png -o anim.webp >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Picture p = LoadPicture(dir / "anim.webp");
    ASSERT_EQ(p.Width(), 16);
    ASSERT_EQ(p.Height(), 4);
    ASSERT_TRUE(p.HasAlpha());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(p.Alpha[static_cast<size_t>(y * 16 + x)], x < 8 ? 255 : 128) << x << "," << y;
            if (x < 8) {
                EXPECT_EQ(p.Pixels.Pixel(x, y), RGB(255, 0, 0)) << x << "," << y;
            }
        }
}

}  // namespace

// A picture stored as a grid of tiles, as cameras store large photos: its canvas is read
// from the grid's descriptor and checked, and the tiles make the whole picture.
TEST(ModernFormats, AvifGridIsReadWhole)
{
    if (std::system("command -v avifenc >/dev/null && command -v convert >/dev/null") != 0)
        GTEST_SKIP() << "avifenc or convert is not installed";
    const auto dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-modern" / "avif-grid";
    std::filesystem::create_directories(dir);
    const std::string command = "cd '" + dir.string() +
                                "' && convert -size 128x64 xc:'rgb(200,40,20)' g.png"
                                " && avifenc --lossless --grid 2x1 g.png grid.avif >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Picture picture = LoadPicture(dir / "grid.avif");
    EXPECT_EQ(picture.Pixels.Width(), 128);
    EXPECT_EQ(picture.Pixels.Height(), 64);
}

// libjxl hands a picture out in pieces of rows, group by group from several threads at
// once, which are gathered into bands for the builder: a lossless picture of several groups
// each way (and of a last band and group cut short) comes out as its source, with or
// without coverage, whole and fitted into a box.
TEST(ModernFormats, JxlOfManyGroupsComesOutAsItsSource)
{
    if (std::system("command -v cjxl >/dev/null && command -v convert >/dev/null") != 0)
        GTEST_SKIP() << "cjxl or convert is not installed";
    const auto dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-modern" / "jxl-groups";
    std::filesystem::create_directories(dir);
    const std::string command = "cd '" + dir.string() +
                                "' && convert -seed 3 -size 600x301 plasma:fractal PNG24:o.png"
                                " && convert o.png -alpha set -channel A -fx 'i/w' PNG32:a.png"
                                " && cjxl -d 0 o.png o.jxl >/dev/null 2>&1 && cjxl -d 0 a.png a.jxl >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"o", "a"}) {
        SCOPED_TRACE(name);
        const Picture source = LoadPicture(dir / (std::string(name) + ".png"));
        const Picture decoded = LoadPicture(dir / (std::string(name) + ".jxl"));
        ASSERT_EQ(decoded.Width(), 600);
        ASSERT_EQ(decoded.Height(), 301);
        EXPECT_TRUE(decoded.Pixels == source.Pixels);
        EXPECT_EQ(decoded.Alpha, source.Alpha);
        const FitBox box{200, 100, FitScaling::Smooth};
        EXPECT_TRUE(LoadPicture(dir / (std::string(name) + ".jxl"), box).Pixels ==
                    LoadPicture(dir / (std::string(name) + ".png"), box).Pixels);
    }
}

// A grey HEIF comes out of libheif as one plane of grey (and one of coverage), which serves
// red, green and blue alike.
TEST(ModernFormats, GreyHeifIsReadAsGrey)
{
    if (std::system("command -v heif-enc >/dev/null && command -v convert >/dev/null") != 0)
        GTEST_SKIP() << "heif-enc or convert is not installed";
    const auto dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-modern" / "heif-grey";
    std::filesystem::create_directories(dir);
    const std::string command =
        "cd '" + dir.string() +
        "' && convert -seed 4 -size 64x64 plasma:fractal -colorspace gray -type Grayscale -depth 8 g.png"
        " && convert g.png -alpha set -channel A -fx 'i/w' -type GrayscaleAlpha -depth 8 ga.png"
        " && heif-enc -q 95 g.png -o g.heic >/dev/null && heif-enc -q 95 ga.png -o ga.heic >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"g", "ga"}) {
        SCOPED_TRACE(name);
        const Picture source = LoadPicture(dir / (std::string(name) + ".png"));
        const Picture decoded = LoadPicture(dir / (std::string(name) + ".heic"));
        ASSERT_EQ(decoded.Width(), 64);
        ASSERT_EQ(decoded.Height(), 64);
        ASSERT_EQ(decoded.HasAlpha(), source.HasAlpha());
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const TColor got = decoded.Pixels.Pixel(x, y);
                const int grey = static_cast<int>(got & 0xFF);
                ASSERT_EQ(got, RGB(grey, grey, grey)) << x << "," << y;
                ASSERT_NEAR(grey, static_cast<int>(source.Pixels.Pixel(x, y) & 0xFF), 12) << x << "," << y;
                if (source.HasAlpha()) {
                    const size_t at = static_cast<size_t>(y * 64 + x);
                    ASSERT_NEAR(decoded.Alpha[at], source.Alpha[at], 12) << x << "," << y;
                }
            }
    }
}

namespace {

// A VP8L header's size: 14 bits each for width - 1 and height - 1 after the signature byte.
void PatchVp8lSize(Bytes& b, size_t at, uint32_t width, uint32_t height)
{
    const uint32_t old = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    const uint32_t bits = (old & 0xF0000000u) | (width - 1) | (height - 1) << 14;
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

// Files of a few bytes claiming pictures of nearly the size limit: a lossless WebP (the
// libraries take several bytes a pixel and seconds for it, shown or not), the canvas of an
// animation whose first frame is four pixels, a lossless JPEG XL header. Each is refused for
// holding far too little for its size; the same files claiming a small picture are read.
TEST(ModernFormats, TinyFilesClaimingHugePicturesAreRefused)
{
    if (std::system("command -v cwebp >/dev/null && command -v img2webp >/dev/null") != 0)
        GTEST_SKIP() << "cwebp or img2webp is not installed";
    const auto dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-modern" / "tiny-huge";
    std::filesystem::create_directories(dir);
    const std::string command = "cd '" + dir.string() +
                                "' && convert -size 1x1 xc:red PNG24:one.png && convert -size 2x2 xc:red PNG24:red.png"
                                " && convert -size 2x2 xc:blue PNG24:blue.png && cwebp -quiet -lossless one.png -o one.webp"
                                " && img2webp -lossless red.png blue.png -o anim.webp >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Bytes one = ReadBytes(dir / "one.webp"), anim = ReadBytes(dir / "anim.webp");
    ASSERT_LT(one.size(), 64u);
    ASSERT_EQ(std::string(one.begin() + 12, one.begin() + 16), "VP8L");
    ASSERT_EQ(std::string(anim.begin() + 12, anim.begin() + 16), "VP8X");

    auto lossless = [&](uint32_t w, uint32_t h) {
        Bytes b = one;
        PatchVp8lSize(b, 21, w, h);
        return b;
    };
    auto canvas = [&](uint32_t w, uint32_t h) {  // VP8X: 24 bits each for width - 1, height - 1
        Bytes b = anim;
        for (int i = 0; i < 3; ++i) {
            b[24 + i] = static_cast<uint8_t>((w - 1) >> (8 * i));
            b[27 + i] = static_cast<uint8_t>((h - 1) >> (8 * i));
        }
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
        const char* extension;
        bool refused;
    };
    const Case cases[] = {
        {"lossless WebP 10000 x 9999", lossless(10000, 9999), "webp", true},
        {"lossless WebP 5000 x 4000", lossless(5000, 4000), "webp", false},
        {"animation canvas 10000 x 9999", canvas(10000, 9999), "webp", true},
        {"animation canvas 300 x 200", canvas(300, 200), "webp", false},
        {"JPEG XL 10000 x 9999", JxlHeader(10000, 9999), "jxl", true},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf([&] { DecodePicture(c.file, c.extension, {}, FitBox{64, 64}); });
        if (c.refused)
            EXPECT_NE(error.find("too short for a"), std::string::npos) << c.what << ": " << error;
        else
            EXPECT_EQ(error.find("too short for a"), std::string::npos) << c.what << ": " << error;
    }
}

// An AVIF's clean aperture ('clap') cuts the picture before its rotation and mirror: the
// middle 16 x 8 of the 32 x 16 quarters holds a quarter of each, and turned a quarter
// anticlockwise it stands 8 x 16.
TEST(ModernFormats, AvifCleanApertureIsCutBeforeTheTurn)
{
    if (std::system("command -v avifenc >/dev/null && command -v convert >/dev/null") != 0)
        GTEST_SKIP() << "avifenc or convert is not installed";
    const auto dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-modern" / "avif-clap";
    std::filesystem::create_directories(dir);
    const std::string command = "cd '" + dir.string() + "' && " + kMakeSources +
                                " && avifenc --lossless --crop 8,4,16,8 base.png cut.avif >/dev/null"
                                " && avifenc --lossless --crop 8,4,16,8 --irot 1 base.png turned.avif >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Picture cut = LoadPicture(dir / "cut.avif");
    ASSERT_EQ(cut.Width(), 16);
    ASSERT_EQ(cut.Height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(cut.Pixels.Pixel(x, y), kQuarterColour[y / 4][x / 8]) << x << "," << y;
    const Picture turned = LoadPicture(dir / "turned.avif");
    ASSERT_EQ(turned.Width(), 8);
    ASSERT_EQ(turned.Height(), 16);
    // Anticlockwise: the stored top-right (green) comes to the top left.
    EXPECT_EQ(turned.Pixels.Pixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(turned.Pixels.Pixel(0, 15), RGB(255, 0, 0));
}
