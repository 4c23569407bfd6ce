// The GIF route: the first image on its logical screen, and the GIF texts for bad files.
#include <gtest/gtest.h>

#include <string>

#include "imaging/format_registry.h"
#include "tests/imaging/fixture_util.h"

using namespace imaging;
using namespace imaging_test;

namespace {

TEST(Gif, FirstImageOnItsLogicalScreen)
{
    // anim.gif: a 3 x 2 red frame at (1, 1) of a 6 x 5 screen, then a blue full frame.
    const Picture p = LoadPicture(FixturePath("anim.gif"));
    ASSERT_EQ(p.Width(), 6);
    ASSERT_EQ(p.Height(), 5);
    ASSERT_TRUE(p.HasAlpha());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inFrame = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(p.Alpha[static_cast<size_t>(y * 6 + x)], inFrame ? 255 : 0) << x << ", " << y;
            EXPECT_EQ(p.Pixels.Pixel(x, y), inFrame ? RGB(255, 0, 0) : clBlack) << x << ", " << y;
        }
}

std::string ErrorOf(const std::vector<uint8_t>& bytes)
{
    try {
        DecodePicture(bytes, "gif");
    } catch (const DecodeError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Gif, ErrorTexts)
{
    // Header, a 1 x 1 logical screen without colour table, then what follows.
    auto gif = [](const char* version, std::vector<uint8_t> rest) {
        std::vector<uint8_t> b = {'G', 'I', 'F'};
        b.insert(b.end(), version, version + 3);
        b.insert(b.end(), {1, 0, 1, 0, 0, 0, 0});
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    EXPECT_EQ(ErrorOf({'P', 'N', 'G', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}), "Invalid GIF signature");
    EXPECT_EQ(ErrorOf(gif("90a", {0x3B})), "Unsupported GIF version");
    EXPECT_EQ(ErrorOf(gif("89a", {0x99})), "Unknown GIF block type");
    EXPECT_EQ(ErrorOf(gif("89a", {0x3B})).rfind("Invalid GIF data", 0), 0u);
    // An image descriptor whose pixel data stops short.
    EXPECT_EQ(ErrorOf(gif("87a", {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2})), "Truncated GIF data");
}

}  // namespace
