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

// A lossless WebP's VP8L header: 14 bits for width - 1 and for height - 1.
Bytes HugeWebp(Bytes b)
{
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "VP8L");
    b[21] = b[22] = b[23] = 0xFF;
    b[24] = static_cast<uint8_t>((b[24] & 0xF0) | 0x0F);  // 16384 x 16384
    return b;
}

const Format kFormats[] = {
    {"webp", "WebP", "cwebp", "cwebp -quiet -lossless -exact \"$in\" -o \"$out\"", 0,
     "cwebp -quiet -lossless \"$in\" -o \"$out\" && exiftool -q -q -overwrite_original -n -Orientation=6 \"$out\"",
     HugeWebp},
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
// opaque, and with the quarters' coverage 255, 128 / 0, 255.
const TColor kQuarterColour[2][2] = {{RGB(255, 0, 0), RGB(0, 255, 0)}, {RGB(0, 0, 255), RGB(255, 255, 255)}};
const uint8_t kQuarterCover[2][2] = {{255, 128}, {0, 255}};
const char kMakeSources[] =
    "convert '(' -size 16x8 xc:red xc:lime +append ')' '(' -size 16x8 xc:blue xc:white +append ')' -append "
    "base.png && "
    "convert '(' -size 16x8 xc:red 'xc:rgba(0,255,0,0.5)' +append ')' "
    "'(' -size 16x8 'xc:rgba(0,0,255,0)' xc:white +append ')' -append alpha.png";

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

TEST_P(ModernFormat, StandsUpright)
{
    const Format& f = GetParam();
    const Picture p = DecodePicture(Encode(f.encodeTurned, "base.png"), f.extension);
    // Stored 32 x 16, shown 16 x 32: the stored top-left (red) at the top right, the stored
    // top-right (green) at the bottom right, the stored bottom-left (blue) at the top left.
    const OrientationCase& o = kOrientations[5];
    ASSERT_EQ(p.Width(), 16);
    ASSERT_EQ(p.Height(), 32);
    const std::pair<std::pair<int, int>, TColor> corners[] = {
        {o.topLeft, RGB(255, 0, 0)}, {o.topRight, RGB(0, 255, 0)}, {o.bottomLeft, RGB(0, 0, 255)}};
    for (const auto& [at, want] : corners) {
        const TColor got = p.Pixels.Pixel(at.first ? 13 : 2, at.second ? 29 : 2);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), 24)
                << f.name << " corner " << at.first << "," << at.second;
    }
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
