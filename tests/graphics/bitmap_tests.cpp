/*
 * Tests for Bitmap storage and the drawing helpers: row padding and a black start, clipped fills,
 * clipped and overlapping copies, transparent draws, and tiling. Each drawing test fills its
 * destination with kOld first, so any pixel still holding it was never drawn.
 */
#include "graphics/bitmap.h"

#include <gtest/gtest.h>

#include "graphics/draw.h"
#include "test_bitmaps.h"

namespace {

constexpr TColor kOld = RGB(250, 250, 250);

TEST(Bitmap, RowsArePaddedTo4BytesAndStartBlack)
{
    // Rows hold 3 bytes per pixel rounded up to a multiple of 4: width 5 needs 15 and gets 16,
    // while width 4 needs exactly 12. A zero or negative size gives an empty bitmap with stride 0.
    const struct {
        int32_t w, h, stride;
    } cases[] = {{1, 1, 4}, {2, 3, 8}, {3, 1, 12}, {4, 2, 12}, {5, 1, 16}, {0, 5, 0}, {-3, -2, 0}};
    for (const auto& c : cases) {
        Bitmap b(c.w, c.h);
        EXPECT_EQ(b.Stride(), c.stride) << c.w;
        EXPECT_EQ(b.Empty(), c.w <= 0 || c.h <= 0);
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = 0; x < b.Width(); ++x)
                EXPECT_EQ(b.Pixel(x, y), clBlack);
    }
    Bitmap b(2, 1);
    b.SetPixel(1, 0, RGB(1, 2, 3));
    // Bytes run blue, green, red, so pixel 1 starts at byte 3, which holds blue 3, and byte 5
    // holds red 1.
    EXPECT_EQ(b.Row(0)[3], 3);  // blue first
    EXPECT_EQ(b.Row(0)[5], 1);
}

TEST(Bitmap, FillRectIsClippedToTheBitmap)
{
    Bitmap b(5, 4);
    b.FillRect(TRect{-3, 2, 2, 9}, RGB(9, 8, 7));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(b.Pixel(x, y), (x < 2 && y >= 2) ? RGB(9, 8, 7) : clBlack) << x << "," << y;
}

TEST(Draw, UnscaledCopyIsClippedOnBothSides)
{
    const Bitmap src = Numbered(4, 3);
    Bitmap dst(5, 5);
    dst.Fill(kOld);
    // Source column 0 falls off the left and source row 2 falls below, leaving source (1..3, 0..1)
    // at destination (0..2, 3..4).
    Draw(dst, -1, 3, src);  // sticks out left and below
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const bool inside = x < 3 && y >= 3;
            EXPECT_EQ(dst.Pixel(x, y), inside ? src.Pixel(x + 1, y - 3) : kOld) << x << "," << y;
        }
    Bitmap part(5, 5);
    part.Fill(kOld);
    // Only source columns 0–1 and rows 1–2 exist, and they land two columns to the right, where
    // they would have been without clipping.
    CopyRect(part, 0, 0, src, TRect{-2, 1, 2, 9});  // the source reaches outside src too
    EXPECT_EQ(part.Pixel(2, 0), src.Pixel(0, 1));
    EXPECT_EQ(part.Pixel(3, 1), src.Pixel(1, 2));
    EXPECT_EQ(part.Pixel(1, 0), kOld);
    EXPECT_EQ(part.Pixel(2, 2), kOld);
}

TEST(Draw, OverlappingCopyWithinOneBitmapReadsFirst)
{
    for (const TPoint to : {TPoint{3, 2}, TPoint{-2, -3}, TPoint{4, 0}, TPoint{0, -1}}) {
        Bitmap b = Numbered(9, 7);
        const Bitmap copy = b;
        Bitmap expected = b;
        // Built from a separate copy, so this is what reading the whole source before writing
        // gives, for shifts in each direction.
        CopyRect(expected, to.X, to.Y, copy, TRect{1, 1, 8, 6});
        CopyRect(b, to.X, to.Y, b, TRect{1, 1, 8, 6});
        EXPECT_TRUE(b == expected) << to.X << "," << to.Y;
    }
}

TEST(Draw, TransparentColourIsLeftOut)
{
    Bitmap src = Numbered(3, 2);
    const TColor key = RGB(7, 7, 7);
    src.SetPixel(1, 0, key);
    src.SetPixel(2, 1, key);
    Bitmap dst(4, 3);
    dst.Fill(kOld);
    DrawTransparent(dst, 1, 1, src, key);
    EXPECT_EQ(dst.Pixel(2, 1), kOld);
    EXPECT_EQ(dst.Pixel(3, 2), kOld);
    EXPECT_EQ(dst.Pixel(1, 1), src.Pixel(0, 0));
    EXPECT_EQ(dst.Pixel(3, 1), src.Pixel(2, 0));
    EXPECT_EQ(dst.Pixel(0, 0), kOld);
}

TEST(Tile, RepeatsFromTheGridOriginInsideTheRectangleOnly)
{
    const Bitmap tile = Numbered(3, 2);
    for (const TPoint origin : {TPoint{0, 0}, TPoint{1, 1}, TPoint{-4, 5}}) {
        Bitmap dst(11, 9);
        dst.Fill(kOld);
        const TRect r{1, 2, 10, 15};
        Tile(dst, r, tile, origin);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 11; ++x) {
                const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                // Offsets from the origin are wrapped so they stay non-negative: x 0 with origin x
                // 1 gives (-1 % 3 + 3) % 3 = 2.
                const int32_t tx = ((x - origin.X) % 3 + 3) % 3, ty = ((y - origin.Y) % 2 + 2) % 2;
                EXPECT_EQ(dst.Pixel(x, y), inside ? tile.Pixel(tx, ty) : kOld) << x << "," << y;
            }
    }
    Bitmap dst(4, 4);
    dst.Fill(kOld);
    // An empty tile draws nothing.
    Tile(dst, dst.Bounds(), Bitmap(), TPoint{});
    EXPECT_EQ(dst.Pixel(0, 0), kOld);
}

}  // namespace
