// The bar, criss-cross and uneven shred effects 60..68, 71..79 and 86..109. Each rule is
// checked against shapes written out here from the effects' description, one rectangle
// at a time joined by union, rows and columns each in their own words; the random shreds
// against the same draws taken from a pinned generator.
#include <gtest/gtest.h>

#include <vector>

#include "effect_frames.h"
#include "platform/random.h"
#include "transitions/bars_shred_regions.h"
#include "transitions/effect.h"
#include "transitions/effect_catalogue.h"
#include "transitions/effect_renderer.h"

namespace {

using namespace effect_frames;

const TRect kSizes[] = {{0, 0, 800, 600}, {0, 0, 600, 800}, {0, 0, 801, 603}, {0, 0, 7, 3}, {0, 0, 1, 1}};
const int32_t kProgress[] = {0, 1, 13, 25, 45, 49, 50, 51, 55, 75, 97, 99, 100};

// Shapes are collected and joined at the end: the union does not depend on the order.
using Shapes = std::vector<TRect>;
void Add(Shapes& acc, TRect r) { acc.push_back(r); }
Region Joined(const Shapes& acc) { return Region::FromRects(acc); }

// The bars as described: rows of kind 1..5, then columns.
Region ExpectedBars(int32_t A, int32_t B, int32_t W, int32_t H, int32_t snap, int32_t rowKind, int32_t colKind)
{
    Shapes acc;
    if (rowKind != 0) {
        if (W < A) {
            for (int32_t y = 5; y < H + 5; y += 10) {
                Add(acc, {0, y - 5, W, y});
                if (rowKind == 1 || rowKind == 4)
                    Add(acc, {2 * W - A, y, W, y + 5});
                if (rowKind == 2 || rowKind == 5)
                    Add(acc, {0, y, A - W, y + 5});
            }
        } else {
            for (int32_t y = 0; y < H + 5; y += 10) {
                if (W < A + snap)
                    A = W;
                if (rowKind == 1 || rowKind == 5 || rowKind == 3)
                    Add(acc, {W - A, y, W, y + 5});
                if (rowKind == 2 || rowKind == 4)
                    Add(acc, {0, y, A, y + 5});
                if (rowKind == 3)
                    Add(acc, {0, y + 5, A, y + 10});
            }
        }
    }
    if (colKind != 0) {
        if (H < B) {
            for (int32_t x = 5; x < W + 5; x += 10) {
                Add(acc, {x - 5, 0, x, H});
                if (colKind == 1 || colKind == 4)
                    Add(acc, {x, 2 * H - B, x + 5, H});
                if (colKind == 2 || colKind == 5)
                    Add(acc, {x, 0, x + 5, B - H});
            }
        } else {
            for (int32_t x = 0; x < W + 5; x += 10) {
                if (H < B + snap)
                    B = H;
                if (colKind == 1 || colKind == 5 || colKind == 3)
                    Add(acc, {x, H - B, x + 5, H});
                if (colKind == 2 || colKind == 4)
                    Add(acc, {x, 0, x + 5, B});
                if (colKind == 3)
                    Add(acc, {x + 5, 0, x + 10, B});
            }
        }
    }
    return Joined(acc);
}

struct Params {
    int32_t A, B, snap, rowKind, colKind;
};

// The effects' parameters, from the frame geometry.
Params BarsParams(int32_t n, const FrameGeometry& g)
{
    const int32_t PW = g.PW, PH = g.PH, BW = g.BW;
    switch (n) {
    case 60: return {2 * PW, 0, BW, 1, 0};
    case 61: return {2 * PW, 0, BW, 2, 0};
    case 62: return {2 * PW, 0, BW, 4, 0};
    case 63: return {2 * PW, 0, BW, 5, 0};
    case 64: return {PW, 0, 0, 3, 0};
    case 71: return {0, 2 * PH, BW, 0, 1};
    case 72: return {0, 2 * PH, BW, 0, 2};
    case 73: return {0, 2 * PH, BW, 0, 4};
    case 74: return {0, 2 * PH, BW, 0, 5};
    case 75: return {0, PH, 0, 0, 3};
    case 94: return {PW, PH, BW, 1, 3};
    case 95: return {PW, PH, BW, 2, 3};
    case 96: return {PW, PH, BW, 3, 1};
    case 97: return {PW, PH, BW, 3, 2};
    case 98: return {PW, PH, 0, 3, 3};
    }
    // 86..93: doubled extents, the kinds in pairs.
    const int32_t kinds[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {4, 4}, {4, 5}, {5, 4}, {5, 5}};
    return {2 * PW, 2 * PH, BW, kinds[n - 86][0], kinds[n - 86][1]};
}

std::vector<int32_t> BarNumbers()
{
    std::vector<int32_t> v = {60, 61, 62, 63, 64, 71, 72, 73, 74, 75};
    for (int32_t n = 86; n <= 98; ++n)
        v.push_back(n);
    return v;
}

Region RuleRegion(int32_t n, const FrameGeometry& g)
{
    const EffectRule* rule = FindEffectRule(n);
    EXPECT_NE(rule, nullptr) << n;
    return rule ? rule->RegionOf(g) : Region();
}

TEST(BarEffects, RulesFollowTheDescription)
{
    for (const TRect& size : kSizes)
        for (int32_t step : {1, 4, 100})
            for (int32_t p : kProgress) {
                const FrameGeometry g = ComputeProgressGeometry(size, p, step);
                for (int32_t n : BarNumbers()) {
                    SCOPED_TRACE(::testing::Message() << "effect " << n << " P " << p << " step " << step << " size "
                                                      << g.W << "x" << g.H);
                    const Params q = BarsParams(n, g);
                    const Region got = RuleRegion(n, g);
                    EXPECT_TRUE(got.SelfCheck());
                    EXPECT_EQ(got, ExpectedBars(q.A, q.B, g.W, g.H, q.snap, q.rowKind, q.colKind));
                }
                // 99: where the bars from the bottom right meet those from the top left.
                const Region r1 = ExpectedBars(2 * g.PW, 2 * g.PH, g.W, g.H, g.BW, 1, 1);
                const Region r2 = ExpectedBars(2 * g.PW, 2 * g.PH, g.W, g.H, g.BW, 2, 2);
                EXPECT_EQ(RuleRegion(99, g), r2.Intersect(r1)) << "P " << p << " size " << g.W << "x" << g.H;
            }
}

// Rows of region y0 <= y < y1 cut to the picture width: the bands as (top, bottom) runs
// that are full width.
Region Band(int32_t W, int32_t top, int32_t bottom) { return Region::FromRect({0, top, W, bottom}); }

TEST(BarEffects, HalfWayEveryOtherBandIsFull)
{
    const FrameGeometry g = ComputeProgressGeometry({0, 0, 800, 600}, 50, 4);
    ASSERT_EQ(g.PW, 400);
    Region want;
    for (int32_t y = 0; y < 605; y += 10)
        want = want.Union(Band(800, y, y + 5));
    EXPECT_EQ(RuleRegion(60, g).Intersect(Region::FromRect({0, 0, 800, 600})),
              want.Intersect(Region::FromRect({0, 0, 800, 600})));
    // Both operands of 99 are then the full row and column bands: the same frame as 86.
    EXPECT_EQ(RuleRegion(99, g), RuleRegion(86, g));
    EXPECT_FALSE(RuleRegion(99, g).IsEmpty());
}

TEST(BarEffects, BarsSnapToFullWidthWithinSnap)
{
    // W = 800, Snap = BW = 36: A = 770 is within the snap distance, 764 is not.
    const Region snapped = BarsRegion(770, 0, 800, 600, 36, 1, 0);
    EXPECT_EQ(snapped.Intersect(Band(800, 0, 5)), Band(800, 0, 5));
    const Region short_ = BarsRegion(764, 0, 800, 600, 36, 1, 0);
    EXPECT_EQ(short_.Intersect(Band(800, 0, 5)), Region::FromRect({36, 0, 800, 5}));
    // The snap does not apply in the second phase: the second set of bars grows.
    EXPECT_EQ(BarsRegion(801, 0, 800, 600, 36, 1, 0).Intersect(Band(800, 5, 10)), Region::FromRect({799, 5, 800, 10}));
}

TEST(BarEffects, FullAtTheEnd)
{
    for (const TRect& size : kSizes) {
        const FrameGeometry g = ComputeProgressGeometry(size, 100, 4);
        const Region whole = Region::FromRect({0, 0, g.W, g.H});
        std::vector<int32_t> numbers = BarNumbers();
        numbers.push_back(99);
        for (int32_t n : numbers)
            EXPECT_EQ(RuleRegion(n, g).Intersect(whole), whole) << n << " " << g.W << "x" << g.H;
    }
}

// The shreds as described, drawing r1..r4 from the generator band by band, rows first.
Region ExpectedShreds(int32_t A, int32_t B, int32_t W, int32_t H, int32_t rowKind, int32_t colKind)
{
    platform::Random& rng = platform::Rng();
    Shapes acc;
    if (rowKind != 0) {
        const int32_t J = A < W ? W / 7 : 0, h = 5 + H % 5;
        for (int32_t y = 0; y < H; y += 5) {
            const int32_t r1 = rng.Next(J), r2 = rng.Next(J);
            int32_t r3 = 0, r4 = 0;
            if (rowKind >= 3)
                r3 = rng.Next(J), r4 = rng.Next(J);
            switch (rowKind) {
            case 1: Add(acc, {W - A + r1 - r2, y, W, y + h}); break;
            case 2: Add(acc, {0, y, A + r1 - r2, y + h}); break;
            case 3:
                Add(acc, {(W - A + r1 - r2) / 2, y, W / 2, y + h});
                Add(acc, {W / 2, y, (W + A + r3 - r4) / 2, y + h});
                break;
            case 4:
                Add(acc, {W - (A + r1 - r2) / 2, y, W, y + h});
                Add(acc, {0, y, (A + r3 - r4) / 2, y + h});
                break;
            }
        }
    }
    if (colKind != 0) {
        const int32_t J = B < H ? H / 7 : 0, w = 5 + W % 5;
        for (int32_t x = 0; x < W; x += 5) {
            const int32_t r1 = rng.Next(J), r2 = rng.Next(J);
            int32_t r3 = 0, r4 = 0;
            if (colKind >= 3)
                r3 = rng.Next(J), r4 = rng.Next(J);
            switch (colKind) {
            case 1: Add(acc, {x, H - B + r1 - r2, x + w, H}); break;
            case 2: Add(acc, {x, 0, x + w, B + r1 - r2}); break;
            case 3:
                Add(acc, {x, (H - B + r1 - r2) / 2, x + w, H / 2});
                Add(acc, {x, H / 2, x + w, (H + B + r3 - r4) / 2});
                break;
            case 4:
                Add(acc, {x, H - (B + r1 - r2) / 2, x + w, H});
                Add(acc, {x, 0, x + w, (B + r3 - r4) / 2});
                break;
            }
        }
    }
    return Joined(acc);
}

struct ShredCase {
    int32_t number, rowKind, colKind;
};

const ShredCase kShreds[] = {{65, 1, 0},  {66, 2, 0},  {67, 3, 0},  {68, 4, 0},  {76, 0, 1},  {77, 0, 2},
                             {78, 0, 3},  {79, 0, 4},  {100, 1, 1}, {101, 1, 2}, {102, 2, 1}, {103, 2, 2},
                             {104, 1, 3}, {105, 2, 3}, {106, 3, 1}, {107, 3, 2}, {108, 3, 3}, {109, 4, 4}};

TEST(ShredEffects, RulesFollowTheDescriptionWithTheSameDraws)
{
    for (const TRect& size : kSizes)
        for (int32_t p : kProgress) {
            const FrameGeometry g = ComputeProgressGeometry(size, p, 4);
            for (const ShredCase& c : kShreds) {
                SCOPED_TRACE(::testing::Message() << "effect " << c.number << " P " << p << " size " << g.W << "x"
                                                  << g.H);
                const int32_t A = c.rowKind ? g.PW : 0, B = c.colKind ? g.PH : 0;
                platform::Rng().Pin(1000u + static_cast<uint32_t>(p));
                const Region got = RuleRegion(c.number, g);
                const uint32_t after = platform::Rng().Seed();
                platform::Rng().Pin(1000u + static_cast<uint32_t>(p));
                EXPECT_EQ(got, ExpectedShreds(A, B, g.W, g.H, c.rowKind, c.colKind));
                EXPECT_EQ(platform::Rng().Seed(), after) << "the same number of draws";
                EXPECT_TRUE(got.SelfCheck());
            }
        }
    platform::Rng().Unpin();
}

TEST(ShredEffects, StraightAtTheEnd)
{
    for (const TRect& size : kSizes) {
        const FrameGeometry g = ComputeProgressGeometry(size, 100, 4);
        const Region whole = Region::FromRect({0, 0, g.W, g.H});
        for (const ShredCase& c : kShreds) {
            // In to the middle line, the two halves end at W - W div 2 and W div 2: on an
            // odd side the middle line itself stays uncovered (the last frame draws the
            // whole picture anyway).
            // What each pass leaves uncovered; the frame misses what both leave.
            const Region rowGap = c.rowKind == 0 ? whole
                                  : c.rowKind == 4 && g.W % 2 == 1 ? Region::FromRect({g.W / 2, 0, g.W / 2 + 1, g.H})
                                                                   : Region();
            const Region colGap = c.colKind == 0 ? whole
                                  : c.colKind == 4 && g.H % 2 == 1 ? Region::FromRect({0, g.H / 2, g.W, g.H / 2 + 1})
                                                                   : Region();
            const Region want = whole.Subtract(rowGap.Intersect(colGap));
            EXPECT_EQ(RuleRegion(c.number, g).Intersect(whole), want) << c.number << " " << g.W << "x" << g.H;
        }
    }
    // Once A reaches W, J = 0 and every band ends exactly at W - A.
    EXPECT_EQ(ShredRegion(1000, 0, 800, 600, 1, 0), Region::FromRect({-200, 0, 800, 600}));
}

TEST(ShredEffects, BandsOverlapWhenTheHeightIsNotAMultipleOfFive)
{
    // H = 13: bands of 8 rows at 0, 5 and 10; rows 5..7 belong to the first two bands,
    // so they reach as far as the longer of the two. J = 100 on 700 columns.
    platform::Rng().Pin(7);
    const Region got = ShredRegion(300, 0, 700, 13, 2, 0);
    platform::Rng().Pin(7);
    int32_t ends[3];
    for (int32_t& e : ends) {
        const int32_t r1 = platform::Rng().Next(100), r2 = platform::Rng().Next(100);
        e = 300 + r1 - r2;
    }
    platform::Rng().Unpin();
    auto rowEnd = [&](int32_t y) { return got.Intersect(Region::FromRect({0, y, 700, y + 1})).Bounds().Right; };
    EXPECT_EQ(rowEnd(0), ends[0]);
    EXPECT_EQ(rowEnd(6), std::max(ends[0], ends[1]));
    EXPECT_EQ(rowEnd(9), ends[1]);
    EXPECT_EQ(rowEnd(11), std::max(ends[1], ends[2]));
    EXPECT_EQ(got.Bounds().Bottom, 18) << "the last band reaches past the bottom edge";
    // With H a multiple of 5 the bands are 5 rows and do not overlap.
    platform::Rng().Pin(7);
    EXPECT_EQ(ShredRegion(300, 0, 700, 15, 2, 0).Bounds().Bottom, 15);
    platform::Rng().Unpin();
}

TEST(ShredEffects, InvertedRectanglesAreSwappedNotDropped)
{
    // Out from the middle early on: A = 8 with offsets up to 113, so many left ends
    // (W - A + r1 - r2) div 2 fall right of W div 2; such a band shows the sliver between.
    const int32_t W = 800, H = 600, A = 8;
    platform::Rng().Pin(42);
    const Region got = ShredRegion(A, 0, W, H, 3, 0);
    platform::Rng().Pin(42);
    int32_t inverted = 0;
    for (int32_t y = 0; y < H; y += 5) {
        const int32_t r1 = platform::Rng().Next(W / 7), r2 = platform::Rng().Next(W / 7);
        platform::Rng().Next(W / 7), platform::Rng().Next(W / 7);
        const int32_t left = (W - A + r1 - r2) / 2;
        if (left > W / 2 + 1) {
            ++inverted;
            EXPECT_TRUE(got.Contains(left - 1, y)) << y;
        }
    }
    platform::Rng().Unpin();
    EXPECT_GT(inverted, 5);
}

TEST(BarShredEffects, FramesThroughTheRenderer)
{
    const int32_t w = 203, h = 97;
    const Bitmap old = Plain(w, h, kOld), pic = CoordinatePicture(w, h);
    for (int32_t n : {60, 64, 75, 93, 99, 68, 104, 109})
        for (int32_t p : {25, 50, 75}) {
            SCOPED_TRACE(::testing::Message() << "effect " << n << " P " << p);
            EffectRenderer renderer(old, pic, n);
            const FrameGeometry g = ComputeProgressGeometry({0, 0, w, h}, p, 4);
            platform::Rng().Pin(99);
            const Bitmap frame = renderer.Frame(p);
            platform::Rng().Pin(99);
            EXPECT_TRUE(ShowsNewOn(frame, pic, RuleRegion(n, g)));
        }
    platform::Rng().Unpin();
}

}  // namespace
