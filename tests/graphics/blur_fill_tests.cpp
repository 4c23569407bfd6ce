// The blurred fill beside a picture that leaves space: its colours, where they come from,
// how dark, and what odd sizes give.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/area_scale.h"
#include "graphics/blur_fill.h"

namespace {

Bitmap Plain(int32_t w, int32_t h, TColor c)
{
    Bitmap b(w, h);
    b.Fill(c);
    return b;
}

int Darkened(int level)
{
    return (level * kBlurFillLevel + 128) >> 8;
}

bool Near(TColor a, TColor b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

}  // namespace

// A plain picture gives its own colour, darkened, everywhere: blur and stretch add nothing.
TEST(BlurFill, PlainPictureGivesItsColourDarkened)
{
    const TColor c = RGB(250, 128, 3);
    const Bitmap fill = BlurredFill(Plain(300, 600, c), 1024, 768);
    ASSERT_EQ(fill.Width(), 1024);
    ASSERT_EQ(fill.Height(), 768);
    EXPECT_EQ(fill, Plain(1024, 768, RGB(Darkened(250), Darkened(128), Darkened(3))));
}

// The picture is enlarged to cover the area and its centre kept: of a tall picture whose
// middle fifth is red between green, a wide area shows only the red; the colours keep their
// places (left red, right blue), with a soft change between them.
TEST(BlurFill, CoversTheAreaWithTheCentreInPlace)
{
    Bitmap tall = Plain(100, 1000, RGB(0, 200, 0));
    tall.FillRect(TRect{0, 400, 100, 600}, RGB(200, 0, 0));
    const Bitmap fill = BlurredFill(tall, 1600, 900);
    const TColor red = RGB(Darkened(200), 0, 0);
    for (const TPoint p : {TPoint{0, 0}, TPoint{1599, 0}, TPoint{800, 450}, TPoint{0, 899}, TPoint{1599, 899}})
        EXPECT_TRUE(Near(fill.Pixel(p.X, p.Y), red, 1)) << p.X << "," << p.Y << " " << std::hex << fill.Pixel(p.X, p.Y);

    Bitmap halves = Plain(400, 300, RGB(220, 0, 0));
    halves.FillRect(TRect{200, 0, 400, 300}, RGB(0, 0, 220));
    const Bitmap split = BlurredFill(halves, 1920, 1080);
    EXPECT_TRUE(Near(split.Pixel(10, 540), RGB(Darkened(220), 0, 0), 2));
    EXPECT_TRUE(Near(split.Pixel(1909, 540), RGB(0, 0, Darkened(220)), 2));
    // Blurred: next to the line between the halves both colours mix; the change takes
    // many pixels, not one.
    const TColor middle = split.Pixel(960, 540);
    EXPECT_GT(GetRValue(middle), 30);
    EXPECT_GT(GetBValue(middle), 30);
    int steps = 0;
    for (int32_t x = 700; x < 1220; ++x)
        steps += split.Pixel(x, 540) != split.Pixel(x + 1, 540);
    EXPECT_GT(steps, 60);
}

TEST(BlurFill, OddSizes)
{
    EXPECT_EQ(BlurredFill(Bitmap(), 64, 48), Plain(64, 48, RGB(0, 0, 0)));
    EXPECT_EQ(BlurredFill(Plain(5, 5, RGB(255, 255, 255)), 0, -3), Plain(1, 1, RGB(Darkened(255), Darkened(255), Darkened(255))));
    // A picture of one pixel, and a line far longer than the area is wide.
    EXPECT_EQ(BlurredFill(Plain(1, 1, RGB(100, 100, 100)), 7, 3), Plain(7, 3, RGB(Darkened(100), Darkened(100), Darkened(100))));
    EXPECT_EQ(BlurredFill(Plain(1, 50000, RGB(100, 0, 0)), 1920, 1080), Plain(1920, 1080, RGB(Darkened(100), 0, 0)));
}

// Averaging a part of a bitmap is averaging a copy of that part; a part reaching outside
// is cut to the bitmap.
TEST(AreaScalePart, EqualsTheScaledCopyOfThePart)
{
    Bitmap b(97, 61);
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            b.SetPixel(x, y, RGB((x * 37 + y) & 0xFF, (y * 11) & 0xFF, (x ^ y) & 0xFF));
    const TRect part{13, 7, 80, 50};
    Bitmap copy(RectWidth(part), RectHeight(part));
    for (int32_t y = 0; y < copy.Height(); ++y)
        for (int32_t x = 0; x < copy.Width(); ++x)
            copy.SetPixel(x, y, b.Pixel(part.Left + x, part.Top + y));
    EXPECT_EQ(AreaScale(b, part, 19, 11), AreaScale(copy, 19, 11));
    EXPECT_EQ(AreaScale(b, TRect{-5, -5, 200, 200}, 19, 11), AreaScale(b, 19, 11));
    EXPECT_EQ(AreaScale(b, TRect{200, 200, 300, 300}, 4, 4), Plain(4, 4, RGB(0, 0, 0)));
}
