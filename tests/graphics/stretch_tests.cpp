#include "graphics/stretch.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "test_bitmaps.h"

namespace {

constexpr TColor kOld = RGB(250, 250, 250);  // what the destination held before
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// One axis of the index rule, observed through real copies from a numbered bitmap.
struct AxisCase {
    const char* what;
    int32_t d0, dExt;  // destination origin and extent (negative mirrors)
    int32_t s0, sExt;  // source origin and extent
    int32_t srcSize;   // source bitmap size along the axis
    int32_t dstSize;
    std::vector<int> expected;  // source index per destination pixel, -1 untouched
};

const AxisCase kAxisCases[] = {
    {"same size", 0, 4, 0, 4, 4, 4, {0, 1, 2, 3}},
    {"enlarge 2 to 5", 0, 5, 0, 2, 2, 5, {0, 0, 0, 1, 1}},
    {"enlarge 3 to 4", 0, 4, 0, 3, 3, 4, {0, 1, 1, 2}},
    {"clipped enlargement keeps its mapping", -3, 6, 0, 3, 3, 3, {1, 2, 2}},
    {"mirrored same size", 3, -4, 0, 4, 4, 4, {3, 2, 1, 0}},
    {"mirror copy with +1/-1 extents writes two more pixels", 6, -5, 0, 3, 3, 8, {-1, -1, 2, 2, 1, 0, 0, -1}},
    {"source partly left of the bitmap", 0, 6, -2, 6, 4, 6, {-1, -1, 0, 1, 2, 3}},
    {"enlarged source partly right of the bitmap", 0, 8, 2, 4, 4, 8, {2, 2, 3, 3, -1, -1, -1, -1}},
    {"source wholly outside", 0, 3, 5, 3, 4, 3, {-1, -1, -1}},
    // A source reaching outside the bitmap is not cut and mapped afresh: 3 to 5 gives the
    // indices 0 0 1 2 2, from -1 on, and the pixels taking -1 keep their value.
    {"enlarged source partly left of the bitmap keeps its mapping", 0, 5, -1, 3, 4, 5, {-1, -1, 0, 1, 1}},
    {"mirrored, source partly left of the bitmap", 4, -5, -1, 3, 3, 6, {1, 1, 0, -1, -1, -1}},
    // Extents at the ends of 32 bits: the products of the rule need 64.
    {"enlarged to 2^31 - 1 from left of the bitmap", 0, kMax, -1, 2, 4, 4, {-1, -1, -1, -1}},
    {"mirrored, enlarged to 2^31 - 1", 3, -kMax, 0, 2, 4, 4, {0, 0, 0, 0}},
    {"a destination extent of -2^31 draws nothing", 3, -kMax - 1, 0, 2, 4, 4, {-1, -1, -1, -1}},
};

// Shrinking differs between the axes.
const AxisCase kShrinkHorizontal[] = {
    {"shrink 5 to 2", 0, 2, 0, 5, 5, 2, {2, 4}},
    {"shrink 4 to 3", 0, 3, 0, 4, 4, 3, {0, 2, 3}},
    {"shrink 5 to 1 takes s - 2", 0, 1, 0, 5, 5, 1, {3}},
    {"shrink 2 to 1 takes s - 2", 0, 1, 0, 2, 2, 1, {0}},
    {"mirrored shrink 5 to 1 keeps the formula", 0, -1, 0, 5, 5, 1, {4}},
    {"mirrored shrink 4 to 3", 2, -3, 0, 4, 4, 3, {3, 2, 0}},
    // Source pixels 3 4 6: 6 lies outside, and so does the run 5..6 that pixel stands for.
    {"shrunk source partly right of the bitmap keeps its mapping", 0, 3, 2, 5, 5, 3, {3, 4, -1}},
    // Source pixels 5 7 8: 7 lies outside, but the run 6..7 that pixel stands for starts
    // inside; 8 and its run 8..8 do not.
    {"a shrink past the right edge draws one more pixel, showing the last column", 0, 9, 5, 13, 7, 4,
     {5, 6, -1, -1}},
    // Source pixels 2^30 - 1 and 2^31 - 2 counted from 5 - 2^31.
    {"shrink from 2^31 - 1", 0, 2, 4 - kMax, kMax, 4, 4, {-1, 3, -1, -1}},
};
const AxisCase kShrinkVertical[] = {
    {"shrink 5 to 2", 0, 2, 0, 5, 5, 2, {0, 3}},
    {"shrink 4 to 3", 0, 3, 0, 4, 4, 3, {0, 1, 3}},
    {"shrink 5 to 1", 0, 1, 0, 5, 5, 1, {0}},
    {"mirrored shrink 5 to 1", 0, -1, 0, 5, 5, 1, {0}},
    {"mirrored shrink 4 to 3", 2, -3, 0, 4, 4, 3, {3, 1, 0}},
    {"shrunk source partly below the bitmap keeps its mapping", 0, 3, 2, 5, 5, 3, {2, 4, -1}},
    // Source pixels -1 1: -1 lies outside, but the run -1..0 that pixel stands for ends inside.
    {"a shrink past the top edge draws one more pixel, showing the first row", 0, 2, -1, 3, 13, 2, {0, 1}},
    // Source pixels 0 and 2^30 counted from 5 - 2^31; the second one's run ends at 3.
    {"shrink from 2^31 - 1", 0, 2, 4 - kMax, kMax, 4, 4, {-1, 0, -1, -1}},
};

void RunHorizontal(const AxisCase& c)
{
    const Bitmap src = Numbered(c.srcSize, 1);
    Bitmap dst(c.dstSize, 1);
    dst.Fill(kOld);
    StretchCopy(dst, c.d0, 0, c.dExt, 1, src, c.s0, 0, c.sExt, 1);
    EXPECT_EQ(SourceColumns(dst, 0, kOld), c.expected) << "horizontal: " << c.what;
}

void RunVertical(const AxisCase& c)
{
    const Bitmap src = Numbered(1, c.srcSize);
    Bitmap dst(1, c.dstSize);
    dst.Fill(kOld);
    StretchCopy(dst, 0, c.d0, 1, c.dExt, src, 0, c.s0, 1, c.sExt);
    EXPECT_EQ(SourceRows(dst, 0, kOld), c.expected) << "vertical: " << c.what;
}

TEST(StretchCopy, IndexRulesPerAxis)
{
    for (const AxisCase& c : kAxisCases) {
        RunHorizontal(c);
        RunVertical(c);
    }
    for (const AxisCase& c : kShrinkHorizontal)
        RunHorizontal(c);
    for (const AxisCase& c : kShrinkVertical)
        RunVertical(c);
}

TEST(StretchCopy, EmptySourceOrDestinationDrawsNothing)
{
    const Bitmap src = Numbered(8, 8);
    struct Extents {
        int32_t dw, dh, sw, sh;
    } const cases[] = {{0, 4, 4, 4}, {4, 0, 4, 4}, {4, 4, 0, 4}, {4, 4, 4, 0}, {4, 4, -4, 4}, {4, 4, 4, -4}};
    for (const Extents& e : cases) {
        Bitmap dst(8, 8);
        dst.Fill(kOld);
        Bitmap before = dst;
        StretchCopy(dst, 2, 2, e.dw, e.dh, src, 2, 2, e.sw, e.sh);
        EXPECT_TRUE(dst == before) << e.dw << " " << e.dh << " " << e.sw << " " << e.sh;
    }
}

TEST(StretchCopy, BothAxesMirroredThroughRectangles)
{
    // MirrorCopy of the whole 3 x 2 picture into (0, 0, 3, 2): D = (4, 3, -1, -1), so the
    // mirrored picture lands on columns 0..4 and rows 0..3, enlarged.
    const Bitmap src = Numbered(3, 2);
    Bitmap dst(6, 5);
    dst.Fill(kOld);
    StretchCopy(dst, TRect{4, 3, -1, -1}, src, src.Bounds());
    EXPECT_EQ(SourceColumns(dst, 0, kOld), (std::vector<int>{2, 2, 1, 0, 0, -1}));
    EXPECT_EQ(SourceRows(dst, 0, kOld), (std::vector<int>{1, 1, 0, 0, -1}));
}

// The push effects move a picture within the frame bitmap: the copy must read the whole
// source before writing, so it equals a copy from an untouched duplicate.
TEST(StretchCopy, OverlapWithinOneBitmapReadsTheSourceFirst)
{
    const int32_t W = 40, H = 30, PW = 13, PH = 7;
    const TRect all{0, 0, W, H};
    struct Move {
        const char* what;
        TRect from, to;
    } const moves[] = {
        {"push right", {0, 0, W - PW, H}, {PW, 0, W, H}},
        {"push left", {PW, 0, W, H}, {0, 0, W - PW, H}},
        {"push down", {0, 0, W, H - PH}, {0, PH, W, H}},
        {"push up", {0, PH, W, H}, {0, 0, W, H - PH}},
        {"squeeze right", all, {PW, 0, W, H}},
        {"squeeze left", all, {0, 0, W - PW, H}},
        {"squeeze down", all, {0, PH, W, H}},
        {"squeeze up", all, {0, 0, W, H - PH}},
        {"enlarge onto itself", {5, 5, 20, 20}, {0, 0, W, H}},
        {"mirror onto itself", {0, 0, W - 3, H}, {W, 0, 2, H}},
    };
    const Region clip = Region::FromRects(std::vector<TRect>{{0, 0, 17, 9}, {9, 4, 35, 26}});
    for (const Move& m : moves)
        for (const Region* c : {static_cast<const Region*>(nullptr), &clip}) {
            Bitmap screen = Numbered(W, H);
            Bitmap expected = screen;
            const Bitmap copy = screen;
            StretchCopy(screen, m.to, screen, m.from, c);
            StretchCopy(expected, m.to, copy, m.from, c);
            EXPECT_TRUE(screen == expected) << m.what << (c ? " clipped" : "");
        }
}

TEST(StretchCopy, ClipRegionLimitsTheWrittenPixels)
{
    const Bitmap src = Numbered(10, 10);
    Bitmap dst(10, 10);
    dst.Fill(kOld);
    const Region clip = Region::FromRects(std::vector<TRect>{{1, 1, 3, 3}, {6, 2, 12, 4}});
    StretchCopy(dst, 0, 0, 10, 10, src, 0, 0, 5, 5, &clip);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(dst.Pixel(x, y) != kOld, clip.Contains(x, y)) << x << "," << y;
}

TEST(DrawThroughRegion, CopiesOnlyInsideRegionAndBitmap)
{
    const Bitmap src = Numbered(6, 6);
    Bitmap dst(8, 8);
    dst.Fill(kOld);
    const Region clip = Region::FromRects(std::vector<TRect>{{-5, -5, 3, 20}, {5, 5, 6, 6}, {6, 0, 9, 2}});
    DrawThroughRegion(dst, 2, 1, src, clip);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool drawn = clip.Contains(x, y) && x >= 2 && x < 8 && y >= 1 && y < 7;
            EXPECT_EQ(dst.Pixel(x, y), drawn ? src.Pixel(x - 2, y - 1) : kOld) << x << "," << y;
        }
}

// The fast path against the pixel-by-pixel rule, on random rectangles that reach outside
// both bitmaps, mirror, overlap within one bitmap, and pass through random clip regions.
TEST(StretchCopy, FastPathMatchesReference)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        const int32_t sw = Uniform(rng, 1, 24), sh = Uniform(rng, 1, 24);
        const Bitmap src = RandomBitmap(rng, sw, sh);
        const bool same = round % 4 == 0;
        Bitmap fast = same ? src : RandomBitmap(rng, Uniform(rng, 1, 24), Uniform(rng, 1, 24));
        Bitmap ref = fast;
        const int32_t dx = Uniform(rng, -10, 30), dy = Uniform(rng, -10, 30);
        const int32_t dw = Uniform(rng, -40, 40), dh = Uniform(rng, -40, 40);
        const int32_t sx = Uniform(rng, -6, sw), sy = Uniform(rng, -6, sh);
        const int32_t w = Uniform(rng, 1, 30), h = Uniform(rng, 1, 30);
        Region clip;
        const bool clipped = round % 3 == 0;
        if (clipped) {
            std::vector<TRect> rects;
            for (int k = Uniform(rng, 0, 6); k > 0; --k)
                rects.push_back(RandomRect(rng, -5, 30));
            clip = Region::FromRects(rects);
        }
        if (same) {
            StretchCopy(fast, dx, dy, dw, dh, fast, sx, sy, w, h, clipped ? &clip : nullptr);
            StretchCopyReference(ref, dx, dy, dw, dh, ref, sx, sy, w, h, clipped ? &clip : nullptr);
        } else {
            StretchCopy(fast, dx, dy, dw, dh, src, sx, sy, w, h, clipped ? &clip : nullptr);
            StretchCopyReference(ref, dx, dy, dw, dh, src, sx, sy, w, h, clipped ? &clip : nullptr);
        }
        ASSERT_TRUE(fast == ref) << "round " << round << ": (" << dx << "," << dy << "," << dw << "," << dh
                                 << ") <- (" << sx << "," << sy << "," << w << "," << h << ")"
                                 << (same ? " same bitmap" : "") << (clipped ? " clipped" : "");
    }
}

}  // namespace

namespace {

// Regions of many narrow spans on many rows, as bars, criss-cross bars and speckles make
// them, are drawn through a mask of each band: the pixels must be those of the rule, with
// the copy's own edges and a source offset cutting into the spans.
TEST(DrawThroughRegion, ManyNarrowSpansMatchReference)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        const int32_t w = Uniform(rng, 20, 200), h = Uniform(rng, 5, 60);
        const Bitmap src = RandomBitmap(rng, Uniform(rng, 10, 220), Uniform(rng, 5, 70));
        Bitmap fast = RandomBitmap(rng, w, h);
        Bitmap ref = fast;
        std::vector<TRect> rects;
        const int32_t period = Uniform(rng, 2, 9), bar = Uniform(rng, 1, period - 1);
        for (int32_t x = Uniform(rng, -10, 5); x < w + 10; x += period)
            rects.push_back(TRect{x, Uniform(rng, -5, h / 2), x + bar, Uniform(rng, h / 2, h + 5)});
        for (int k = Uniform(rng, 0, 4); k > 0; --k)
            rects.push_back(RandomRect(rng, -5, 60));
        const Region clip = Region::FromRects(rects);
        const int32_t dx = Uniform(rng, -15, 15), dy = Uniform(rng, -10, 10);
        DrawThroughRegion(fast, dx, dy, src, clip);
        StretchCopyReference(ref, dx, dy, src.Width(), src.Height(), src, 0, 0, src.Width(), src.Height(), &clip);
        ASSERT_TRUE(fast == ref) << "round " << round;
    }
}

}  // namespace
