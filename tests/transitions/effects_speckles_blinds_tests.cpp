// The speckle and random square effects 123..127 and the blind and strip procedures
// 136..142, 145..148. The random effects are checked against the same draws from a
// pinned generator, the procedures through the renderer against their strips written
// out here, and the limits on small pictures and large steps (no division by zero, no
// endless loop, nothing shown for a frame whose period is 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effect_frames.h"
#include "platform/random.h"
#include "transitions/effect.h"
#include "transitions/effect_catalogue.h"
#include "transitions/effect_renderer.h"
#include "transitions/speckle_strip_regions.h"

namespace {

using namespace effect_frames;

const TRect kSizes[] = {{0, 0, 800, 600}, {0, 0, 600, 800}, {0, 0, 801, 603}, {0, 0, 7, 3}, {0, 0, 1, 1}};

// Shapes are collected and joined at the end: the union does not depend on the order.
using Shapes = std::vector<TRect>;
void Add(Shapes& acc, TRect r) { acc.push_back(r); }
Region Joined(const Shapes& acc) { return Region::FromRects(acc); }

Region RuleRegion(int32_t n, const FrameGeometry& g)
{
    const EffectRule* rule = FindEffectRule(n);
    EXPECT_NE(rule, nullptr) << n;
    return rule ? rule->RegionOf(g) : Region();
}

// Speckles as described, each direction in its own words.
Region ExpectedSpeckles(int32_t n, const FrameGeometry& g)
{
    platform::Random& rng = platform::Rng();
    const int32_t W = g.W, H = g.H, A = g.PW, B = g.PH;
    const bool rows = n == 123 || n == 124;
    const int32_t Z = rows ? (A < W ? W / 10 : 0) : (B < H ? H / 10 : 0);
    const int32_t f = std::max(Z / 20, 2), count = Z / f, q = (3 * Z / f) / 4;
    auto chosen = [&](int32_t i) {
        const int32_t r = rng.Next(i);
        return i <= q ? r <= 1 : r == 0;
    };
    Shapes acc;
    for (int32_t s = 0; s < (rows ? H : W); s += f / 2) {
        switch (n) {
        case 123:
            Add(acc, {W - A, s, W, s + f});
            for (int32_t i = count; i >= 1; --i)
                if (chosen(i))
                    Add(acc, {W - A - f * i, s, W - A - f * i + f, s + f});
            break;
        case 124:
            Add(acc, {0, s, A, s + f});
            for (int32_t i = count; i >= 1; --i)
                if (chosen(i))
                    Add(acc, {A + f * i - f, s, A + f * i, s + f});
            break;
        case 125:
            Add(acc, {s, H - B, s + f, H});
            for (int32_t i = count; i >= 1; --i)
                if (chosen(i))
                    Add(acc, {s, H - B - f * i, s + f, H - B - f * i + f});
            break;
        case 126:
            Add(acc, {s, 0, s + f, B});
            for (int32_t i = count; i >= 1; --i)
                if (chosen(i))
                    Add(acc, {s, B + f * i - f, s + f, B + f * i});
            break;
        }
    }
    return Joined(acc);
}

Region ExpectedSquares(const FrameGeometry& g)
{
    int32_t d = g.P / 10 + std::min(g.W, g.H) / 50;
    if (d <= 0)
        d = 1;
    Shapes acc;
    for (int32_t x = 0; x < g.W; x += d)
        for (int32_t y = 0; y < g.H; y += d)
            if (platform::Rng().Next(100) < g.P)
                Add(acc, {x - d, y - d, x + d, y + d});
    return Joined(acc);
}

// Runs the rule with the generator pinned, checks the region and the number of draws
// against the expectation computed from the same seed.
template <typename Expect>
void CheckRandomRule(int32_t n, const FrameGeometry& g, uint32_t seed, Expect expect)
{
    platform::Rng().Pin(seed);
    const Region got = RuleRegion(n, g);
    const uint32_t after = platform::Rng().Seed();
    platform::Rng().Pin(seed);
    EXPECT_EQ(got, expect());
    EXPECT_EQ(platform::Rng().Seed(), after) << "the same number of draws";
    EXPECT_TRUE(got.SelfCheck());
    platform::Rng().Unpin();
}

TEST(SpeckleEffects, RulesFollowTheDescriptionWithTheSameDraws)
{
    for (const TRect& size : kSizes)
        for (int32_t p : {0, 1, 30, 50, 77, 99, 100}) {
            const FrameGeometry g = ComputeProgressGeometry(size, p, 4);
            for (int32_t n = 123; n <= 126; ++n) {
                SCOPED_TRACE(::testing::Message() << "effect " << n << " P " << p << " size " << g.W << "x" << g.H);
                CheckRandomRule(n, g, 500u + static_cast<uint32_t>(p), [&] { return ExpectedSpeckles(n, g); });
            }
            SCOPED_TRACE(::testing::Message() << "effect 127 P " << p << " size " << g.W << "x" << g.H);
            CheckRandomRule(127, g, 77u, [&] { return ExpectedSquares(g); });
        }
}

// Advances a copy of the generator by count draws.
uint32_t SeedAfter(uint32_t seed, int32_t count)
{
    platform::Random r(seed);
    for (int32_t i = 0; i < count; ++i)
        r.Next(1);
    return r.Seed();
}

TEST(SpeckleEffects, ZoneOnAPictureEightHundredWide)
{
    // Z = 80, f = 4, n = 20: bands 4 rows high every 2 rows (300 of them on 600 rows),
    // 20 draws each; the first speck beside the edge is always there, none lies more
    // than Z ahead of it.
    const FrameGeometry g = ComputeProgressGeometry({0, 0, 800, 600}, 50, 4);
    platform::Rng().Pin(3);
    const Region got = RuleRegion(123, g);
    EXPECT_EQ(platform::Rng().Seed(), SeedAfter(3, 300 * 20));
    platform::Rng().Unpin();
    EXPECT_EQ(got.Intersect(Region::FromRect({396, 0, 800, 600})), Region::FromRect({396, 0, 800, 600}));
    EXPECT_EQ(got.Bounds().Left, 320);
    EXPECT_EQ(got.Bounds().Bottom, 602);
}

TEST(RandomSquares, GridSpacing)
{
    // 1024 x 768: d = 15 at P = 0 (69 x 52 grid points, none chosen), 20 at P = 50.
    FrameGeometry g = ComputeProgressGeometry({0, 0, 1024, 768}, 0, 4);
    platform::Rng().Pin(5);
    EXPECT_TRUE(RuleRegion(127, g).IsEmpty());
    EXPECT_EQ(platform::Rng().Seed(), SeedAfter(5, 69 * 52));
    g = ComputeProgressGeometry({0, 0, 1024, 768}, 50, 4);
    platform::Rng().Pin(5);
    RuleRegion(127, g);
    EXPECT_EQ(platform::Rng().Seed(), SeedAfter(5, 52 * 39));
    // At P = 100 every square is there; on a picture under 50 pixels at P = 0, d is 1.
    g = ComputeProgressGeometry({0, 0, 1024, 768}, 100, 4);
    EXPECT_EQ(RuleRegion(127, g), Region::FromRect({-25, -25, 1025, 775}));  // d = 25
    g = ComputeProgressGeometry({0, 0, 7, 3}, 0, 4);
    platform::Rng().Pin(5);
    RuleRegion(127, g);
    EXPECT_EQ(platform::Rng().Seed(), SeedAfter(5, 21));
    platform::Rng().Unpin();
}

// The strips of the procedures, written out from their table.
Region Strips(TRect r, int32_t dx, int32_t dy, bool (*more)(const TRect&, int32_t, int32_t), const FrameGeometry& g)
{
    Shapes acc;
    for (; more(r, g.W, g.H); r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy})
        Add(acc, r);
    return Joined(acc);
}
bool LeftBelowW(const TRect& r, int32_t W, int32_t) { return r.Left < W; }
bool TopBelowH(const TRect& r, int32_t, int32_t H) { return r.Top < H; }
bool RightNotNegative(const TRect& r, int32_t, int32_t) { return r.Right >= 0; }
bool BottomNotNegative(const TRect& r, int32_t, int32_t) { return r.Bottom >= 0; }

Region ExpectedStrips(int32_t n, const FrameGeometry& g)
{
    const int32_t W = g.W, H = g.H, P = g.P, PW = g.PW, PH = g.PH, BW = g.BW;
    auto as138 = [&] { return Strips({0, 0, P * PW / 100, H}, PW, 0, LeftBelowW, g); };
    auto as139 = [&] { return Strips({W - P * PW / 100, 0, W, H}, -PW, 0, RightNotNegative, g); };
    auto as140 = [&] { return Strips({0, 0, W, P * PH / 100}, 0, PH, TopBelowH, g); };
    auto as141 = [&] { return Strips({0, H - P * PH / 100, W, H}, 0, -PH, BottomNotNegative, g); };
    auto bandsDown = [&] {
        const int32_t N = H / BW, D = N * P / 200;
        return Strips({0, N / 2 - D, W, N / 2 + D}, 0, N, TopBelowH, g);
    };
    auto bandsAcross = [&] {
        const int32_t N = W / BW, D = N * P / 200;
        return Strips({N / 2 - D, 0, N / 2 + D, H}, N, 0, LeftBelowW, g);
    };
    switch (n) {
    case 136: {
        const int32_t N = W / BW;
        return Strips({0, 0, P * N / 100, H}, N, 0, LeftBelowW, g);
    }
    case 137: {
        const int32_t N = H / BW;
        return Strips({0, 0, W, P * N / 100}, 0, N, TopBelowH, g);
    }
    case 138: return as138();
    case 139: return as139();
    case 140: return as140();
    case 141: return as141();
    case 145: return bandsDown().Union(as138());
    case 146: return bandsDown().Union(as139());
    case 147: return bandsAcross().Union(as140());
    case 148: return bandsAcross().Union(as141());
    case 142: {
        const int32_t HX = PW / BW, HY = PH / BW, M = BW > 1 ? BW / 2 : BW, CW = W / M, CH = H / M;
        Shapes acc;
        for (int32_t row = M; row >= 0; --row)
            for (int32_t col = M; col >= 0; --col)
                Add(acc, {col * CW - HX, row * CH - HY, col * CW + HX, row * CH + HY});
        return Joined(acc);
    }
    }
    return {};
}

const int32_t kProcedures[] = {136, 137, 138, 139, 140, 141, 142, 145, 146, 147, 148};

TEST(BlindEffects, FramesThroughTheRenderer)
{
    for (const TRect& size : {TRect{0, 0, 800, 600}, TRect{0, 0, 480, 640}, TRect{0, 0, 301, 203}}) {
        const Bitmap old = Plain(size.Right, size.Bottom, kOld), pic = CoordinatePicture(size.Right, size.Bottom);
        for (int32_t n : kProcedures) {
            EffectRenderer renderer(old, pic, n);
            for (int32_t p : {1, 25, 50, 75, 99}) {
                SCOPED_TRACE(::testing::Message() << "effect " << n << " P " << p << " size " << size.Right << "x"
                                                  << size.Bottom);
                const FrameGeometry g = ComputeProgressGeometry(size, p, 4);
                EXPECT_TRUE(ShowsNewOn(renderer.Frame(p), pic, ExpectedStrips(n, g)));
            }
        }
    }
}

TEST(BlindEffects, ListedCases)
{
    // 800 x 600, Step 4: BW = 36.
    const FrameGeometry g = ComputeProgressGeometry({0, 0, 800, 600}, 50, 4);
    ASSERT_EQ(g.BW, 36);
    const Region whole = Region::FromRect({0, 0, 800, 600});
    // 136: strips every 22 pixels, 11 of each showing.
    Shapes want;
    for (int32_t x = 0; x < 800; x += 22)
        Add(want, {x, 0, x + 11, 600});
    EXPECT_EQ(ExpectedStrips(136, g).Intersect(whole), Joined(want).Intersect(whole));
    // 138: PW = 400, strips 0..200 and 400..600.
    EXPECT_EQ(ExpectedStrips(138, g), Region::FromRect({0, 0, 200, 600}).Union(Region::FromRect({400, 0, 600, 600})));
    // 142: M = 18, a 19 x 19 grid; at P = 50 HX = 400 div 36 = 11, HY = 300 div 36 = 8.
    EXPECT_EQ(ExpectedStrips(142, g).Boxes().front(), (TRect{-11, -8, 11, 8}));
    const Bitmap old = Plain(800, 600, kOld), pic = CoordinatePicture(800, 600);
    for (int32_t n : {136, 138, 142}) {
        EffectRenderer renderer(old, pic, n);
        EXPECT_TRUE(ShowsNewOn(renderer.Frame(50), pic, ExpectedStrips(n, g))) << n;
    }
    // The grid of 142 has 19 rectangles across and down: corners and edges included.
    Shapes grid;
    for (int32_t r = 0; r <= 18; ++r)
        for (int32_t c = 0; c <= 18; ++c)
            Add(grid, {c * 44 - 11, r * 33 - 8, c * 44 + 11, r * 33 + 8});
    EXPECT_EQ(ExpectedStrips(142, g), Joined(grid));
}

// Calls a procedure on a frame holding the old picture; true when it drew nothing.
bool DrawsNothing(int32_t n, int32_t w, int32_t h, int32_t p, int32_t step)
{
    Bitmap screen = Plain(w, h, kOld);
    const Bitmap pic = CoordinatePicture(w, h);
    TRect rect{0, 0, w, h};
    Effects()[n].Proc(screen, pic, rect, p, step);
    EXPECT_EQ(rect, (TRect{0, 0, w, h}));
    return screen == Plain(w, h, kOld);
}

TEST(BlindEffects, FramesWithoutAPeriodShowNothing)
{
    for (int32_t n : kProcedures)
        ASSERT_NE(Effects()[n].Proc, nullptr) << n;
    // 7 x 3 at Step 4: BW = 0.
    for (int32_t n : {136, 137, 142, 145, 146, 147, 148})
        EXPECT_TRUE(DrawsNothing(n, 7, 3, 50, 4)) << n;
    // 800 x 600 at Step 80: BW = 711 exceeds the height, so 137's period and that of the
    // bands of 145 and 146 are 0; their uneven blinds alone would show.
    for (int32_t n : {137, 145, 146})
        EXPECT_TRUE(DrawsNothing(n, 800, 600, 50, 80)) << n;
    EXPECT_FALSE(DrawsNothing(138, 800, 600, 50, 80));
    // 1 x 1 early on: PW = PH = 0.
    for (int32_t n : {138, 139, 140, 141})
        EXPECT_TRUE(DrawsNothing(n, 1, 1, 10, 4)) << n;
}

TEST(BlindEffects, EverySizeAndStepEnds)
{
    // Small and skewed pictures at every Step: no division by zero, no endless loop.
    const TRect sizes[] = {{0, 0, 1, 1}, {0, 0, 7, 3}, {0, 0, 3, 7}, {0, 0, 100, 11}, {0, 0, 2, 90}};
    for (const TRect& size : sizes)
        for (int32_t step = 1; step <= 100; ++step)
            for (int32_t p : {1, 2, 33, 50, 98, 99})
                for (int32_t n : kProcedures)
                    DrawsNothing(n, size.Right, size.Bottom, p, step);
}

TEST(StripRegion, RepeatsWhileTheTestHolds)
{
    EXPECT_EQ(StripRegion({0, 0, 3, 2}, 10, 0, StripTest::LeftBelow, 25),
              Region::FromRects(std::vector<TRect>{{0, 0, 3, 2}, {10, 0, 13, 2}, {20, 0, 23, 2}}));
    EXPECT_EQ(StripRegion({0, 5, 3, 8}, 0, -4, StripTest::BottomNotNegative, 0),
              Region::FromRects(std::vector<TRect>{{0, 5, 3, 8}, {0, 1, 3, 4}, {0, -3, 3, 0}}));
    // The test is made before the first rectangle too.
    EXPECT_TRUE(StripRegion({30, 0, 33, 2}, 10, 0, StripTest::LeftBelow, 25).IsEmpty());
    // A shift that never reaches the limit gives the start alone instead of looping.
    EXPECT_EQ(StripRegion({0, 0, 3, 2}, 0, 0, StripTest::LeftBelow, 25), Region::FromRect({0, 0, 3, 2}));
    EXPECT_EQ(StripRegion({0, 0, 3, 2}, -1, 0, StripTest::LeftBelow, 25), Region::FromRect({0, 0, 3, 2}));
}

}  // namespace
