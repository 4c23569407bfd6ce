// Two portraits side by side: when a pair fits (both portraits, both at the screen's height
// next to each other with the gap), and the pair's pixels.
#include <gtest/gtest.h>

#include "transitions/portrait_pair.h"

namespace {

// Each case scales both pictures to the screen's height and pairs them only if left, gap and right
// fit its width. For example, two 2000 x 3000 portraits on 1920 x 1080 become 720 + 19 + 720 =
// 1459 columns, which fits. Two near-square 1000 x 1080 pictures would need 1000 + 19 + 1000 =
// 2019 and do not. A 3000 x 4000 portrait becomes 810 wide and a 900 x 1600 one becomes 607.5,
// rounded to 608.
TEST(PortraitPair, PairsOnlyTwoPortraitsThatFitAtTheScreensHeight)
{
    struct Case {
        const char* what;
        int32_t lw, lh, rw, rh, W, H;
        // The expected result is nullopt when no pair fits; otherwise it is left width, right
        // width, gap and height, as the sums in the compose test below bear out.
        std::optional<PortraitPair> pair;
    } cases[] = {
        {"two 2:3 portraits on 1080p", 2000, 3000, 2000, 3000, 1920, 1080, PortraitPair{720, 720, 19, 1080}},
        {"different portraits; each keeps its proportions", 3000, 4000, 900, 1600, 1920, 1080,
         PortraitPair{810, 608, 19, 1080}},
        {"4K: the gap grows with the screen", 1200, 1800, 1200, 1800, 3840, 2160, PortraitPair{1440, 1440, 38, 2160}},
        {"small portraits are drawn at the screen's height too", 60, 90, 60, 90, 1920, 1080,
         PortraitPair{720, 720, 19, 1080}},
        {"exactly as wide as the screen", 49, 100, 49, 100, 100, 100, PortraitPair{49, 49, 2, 100}},
        {"one pixel too wide", 50, 100, 49, 100, 100, 100, std::nullopt},
        {"near-square portraits do not fit", 1000, 1080, 1000, 1080, 1920, 1080, std::nullopt},
        {"a landscape first", 3000, 2000, 2000, 3000, 1920, 1080, std::nullopt},
        {"a landscape second", 2000, 3000, 3000, 2000, 1920, 1080, std::nullopt},
        {"a square is no portrait", 1000, 1000, 2000, 3000, 1920, 1080, std::nullopt},
        {"a portrait screen has no room", 2000, 3000, 2000, 3000, 1080, 1920, std::nullopt},
        {"an empty picture", 0, 0, 2000, 3000, 1920, 1080, std::nullopt},
        {"an empty screen", 2000, 3000, 2000, 3000, 0, 0, std::nullopt},
        {"a needle-thin portrait keeps a column", 1, 100000, 2000, 3000, 1920, 1080, PortraitPair{1, 720, 19, 1080}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PairPortraits(c.lw, c.lh, c.rw, c.rh, c.W, c.H), c.pair) << c.what;
}

TEST(PortraitPair, OnlyWhenAskedAndWhereEachPictureIsFitted)
{
    // A fresh settings object has pairing off. With it on, pairing still depends on the image size
    // mode: only the two fitting modes pair, and cutting the centre does not.
    TShowSettings show;
    EXPECT_FALSE(PairsPortraits(show)) << "off when absent";
    show.PairPortraits = true;
    const struct {
        TImageSize size;
        bool pairs;
    } cases[] = {{TImageSize::ShrinkToFit, true}, {TImageSize::ScaleToFit, true}, {TImageSize::CutCentre, false}};
    for (const auto& c : cases) {
        show.ImageSize = c.size;
        EXPECT_EQ(PairsPortraits(show), c.pairs) << int(c.size);
    }
}

// A picture of one colour with no alpha, so every pixel is opaque.
imaging::Picture Plain(int32_t w, int32_t h, TColor c)
{
    imaging::Picture p;
    p.Pixels = Bitmap(w, h);
    p.Pixels.Fill(c);
    return p;
}

// Left, gap and right side by side, each picture scaled to its place, whether enlarged,
// shrunk by averaging or by dropping; transparent parts take the colour.
TEST(PortraitPair, ComposesLeftGapRight)
{
    constexpr TColor kRed = RGB(200, 0, 0), kBlue = RGB(0, 0, 200), kGap = RGB(1, 2, 3);
    imaging::Picture halfClear = Plain(40, 80, kBlue);
    halfClear.Alpha.assign(40 * 80, 255);
    // The picture is 40 wide, so the first 40 * 40 alpha bytes cover rows 0..39, which is the top
    // half of its 80 rows.
    std::fill(halfClear.Alpha.begin(), halfClear.Alpha.begin() + 40 * 40, uint8_t{0});  // top half clear
    for (const bool smooth : {false, true}) {
        // Scale 1: both enlarged (3 x 6, 2 x 4); scale 4: the left as it is (12 x 24), the
        // right shrunk (40 x 80, its top half transparent).
        for (const int32_t scale : {1, 4}) {
            const imaging::Picture left = Plain(3 * scale, 6 * scale, kRed);
            const imaging::Picture right = scale == 1 ? Plain(2, 4, kBlue) : halfClear;
            // The left picture takes columns 0..11, the gap takes 12..13 and the right takes
            // 14..25, so the composed width is 12 + 2 + 12 = 26.
            const PortraitPair pair{12, 12, 2, 24};
            const imaging::Picture composed = ComposePortraitPair(left, right, pair, kGap, smooth);
            ASSERT_EQ(composed.Width(), 26);
            ASSERT_EQ(composed.Height(), 24);
            // The output carries no alpha because transparent source pixels are painted in the gap
            // colour.
            EXPECT_FALSE(composed.HasAlpha());
            // Rows 11 and 12 sit on either side of the point where the right picture's clear top
            // half ends, once that half is scaled to 12 of 24 rows.
            for (int32_t y : {0, 11, 12, 23}) {
                const std::string at = "smooth " + std::to_string(smooth) + " scale " + std::to_string(scale) +
                                       " row " + std::to_string(y);
                for (int32_t x = 0; x < 12; ++x)
                    EXPECT_EQ(composed.Pixels.Pixel(x, y), kRed) << at << " x " << x;
                EXPECT_EQ(composed.Pixels.Pixel(12, y), kGap) << at;
                EXPECT_EQ(composed.Pixels.Pixel(13, y), kGap) << at;
                // Only the 40 x 80 picture has a clear half, and its rows 0..39 shrink onto rows
                // 0..11, which must show kGap whether the scaling is smooth or not.
                const TColor rightColour = scale != 1 && y < 12 ? kGap : kBlue;
                for (int32_t x = 14; x < 26; ++x)
                    EXPECT_EQ(composed.Pixels.Pixel(x, y), rightColour) << at << " x " << x;
            }
        }
    }
}

}  // namespace
