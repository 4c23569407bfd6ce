// The curved, diagonal, sweeping and rotating effects: 58, 59, 69, 70, 80..85, 110..117,
// 143, 144, 149, 150, and their shape builders.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "effect_frames.h"
#include "graphics/muldiv.h"
#include "transitions/effect.h"
#include "transitions/effect_catalogue.h"
#include "transitions/effect_renderer.h"
#include "transitions/triangle_fan_rotate.h"

namespace {

using namespace effect_frames;

Region Triangle(TPoint a, TPoint b, TPoint c)
{
    const TPoint pts[] = {a, b, c};
    return Region::Polygon(pts);
}

// The shapes of the region effects, written out from their list independently of the
// family's tables. Unions are made one operand at a time.
Region ExpectedRegion(int32_t n, const FrameGeometry& g)
{
    const int32_t W = g.W, H = g.H, PW = g.PW, PH = g.PH;
    const int32_t cx = W / 2, cy = H / 2;
    auto rr = Region::RoundRect;
    switch (n) {
    case 58: return rr(-2 * W, -5, 2 * PW, H + 5, 2 * W, 2 * W);
    case 59: return rr(W - 2 * PW, -5, 3 * W, H + 5, 2 * W, 2 * W);
    case 69: return rr(-5, -2 * H, W + 5, 2 * PH, 2 * H, 2 * H);
    case 70: return rr(-5, H - 2 * PH, W + 5, 3 * H, 2 * H, 2 * H);
    case 80: return rr(-2 * W, -2 * H, 2 * PW, 2 * PH, 2 * W, 2 * H);
    case 81: return rr(W - 2 * PW, -2 * H, 3 * W, 2 * PH, 2 * W, 2 * H);
    case 82: return rr(-2 * W, H - 2 * PH, 2 * PW, 3 * H, 2 * W, 2 * H);
    case 83: return rr(W - 2 * PW, H - 2 * PH, 3 * W, 3 * H, 2 * H, 2 * H);
    case 84: return rr(cx - PW, cy - PH, cx + PW, cy + PH, PW * 9 / 5, PH * 9 / 5);
    case 85: {
        const Region e = rr(PW - cx, PH - cy, 3 * W / 2 - PW, 3 * H / 2 - PH, (W - PW) * 9 / 5, (H - PH) * 9 / 5);
        return e.Xor(Region::FromRect({0, 0, W, H}));
    }
    case 110: return Triangle({0, 0}, {2 * PW, 0}, {0, 2 * PH});
    case 111: return Triangle({W, 0}, {W - 2 * PW, 0}, {W, 2 * PH});
    case 112: return Triangle({0, H}, {2 * PW, H}, {0, H - 2 * PH});
    case 113: return Triangle({W, H}, {W - 2 * PW, H}, {W, H - 2 * PH});
    case 114: return Triangle({0, H}, {0, 0}, {PW, H}).Union(Triangle({W, H}, {W, 0}, {W - PW, 0}));
    case 115: return Triangle({W, 0}, {0, 0}, {W, PH}).Union(Triangle({W, H}, {0, H}, {0, H - PH}));
    case 116:
        return Triangle({cx, cy}, {0, H}, {0, H - PH})
            .Union(Triangle({0, 0}, {PW, 0}, {cx, cy}))
            .Union(Triangle({W - PW, H}, {cx, cy}, {W, H}))
            .Union(Triangle({cx, cy}, {W, 0}, {W, PH}));
    case 117: {
        const int32_t t = PW / 5, th = MulDiv(t, H, W);
        Region all;
        for (int32_t row = 0; row <= 9; ++row)
            for (int32_t column = 0; column <= 9; ++column) {
                const int32_t x0 = W * column / 10, y0 = H * row / 10;
                all = all.Union(Triangle({x0, y0}, {x0 + t, y0}, {x0, y0 + th}));
            }
        return all;
    }
    }
    ADD_FAILURE() << "no expectation for " << n;
    return {};
}

constexpr int32_t kRegionEffects[] = {58, 59, 69, 70, 80, 81, 82, 83, 84, 85,
                                      110, 111, 112, 113, 114, 115, 116, 117};

TEST(CurvedDiagonalEffects, RegionsFollowTheShapes)
{
    const TRect sizes[] = {{0, 0, 800, 600}, {0, 0, 600, 800}, {0, 0, 101, 37}, {0, 0, 1, 1}, {0, 0, 2, 9}};
    for (const TRect& size : sizes)
        for (int32_t p : {0, 1, 13, 25, 50, 67, 75, 99, 100})
            for (int32_t n : kRegionEffects) {
                const FrameGeometry g = ComputeProgressGeometry(size, p, 4);
                SCOPED_TRACE(::testing::Message() << "effect " << n << " P " << p << " size " << g.W << "x" << g.H);
                const EffectRule* rule = FindEffectRule(n);
                ASSERT_NE(rule, nullptr);
                ASSERT_EQ(rule->Kind, EffectKind::Region);
                const Region got = rule->RegionOf(g);
                EXPECT_TRUE(got.SelfCheck());
                EXPECT_EQ(got, ExpectedRegion(n, g));
            }
}

// Through the show control's renderer: the new picture exactly on the region inside the
// picture, the old picture elsewhere.
TEST(CurvedDiagonalEffects, FramesShowTheNewPictureThroughTheRegion)
{
    for (auto [w, h] : {std::pair{160, 90}, std::pair{45, 71}}) {
        const Bitmap old = Plain(w, h, kOld), pic = CoordinatePicture(w, h);
        for (int32_t n : kRegionEffects) {
            EffectRenderer renderer(old, pic, n);
            for (int32_t p : {25, 50, 75}) {
                SCOPED_TRACE(::testing::Message() << "effect " << n << " P " << p << " size " << w << "x" << h);
                const Region want = ExpectedRegion(n, ComputeProgressGeometry({0, 0, w, h}, p, 4));
                // Not a trivial pass: something shows (85's shrinking shape still covers
                // the corners at 25).
                if (n != 85 || p != 25) {
                    EXPECT_FALSE(want.Intersect(Region::FromRect({0, 0, w, h})).IsEmpty());
                }
                EXPECT_TRUE(ShowsNewOn(renderer.Frame(p), pic, want));
            }
        }
    }
}

TEST(CurvedDiagonalEffects, EdgeCases)
{
    auto regionOf = [](int32_t n, int32_t w, int32_t h, int32_t p) {
        return FindEffectRule(n)->RegionOf(ComputeProgressGeometry({0, 0, w, h}, p, 4));
    };
    const Region whole800 = Region::FromRect({0, 0, 800, 600});

    // The rounded shape of 84 starts as the pixel before the centre: a rounded rectangle of
    // zero width and height is not empty (the renderer draws no region at 0). While PH is
    // still 0 on a small wide picture, the shape is the row above the centre, PW * 2 - 1
    // wide. 85's shape starts covering the picture, so nothing of the new picture shows
    // inside it.
    EXPECT_EQ(regionOf(84, 800, 600, 0), Region::FromRect({399, 299, 400, 300}));
    EXPECT_EQ(regionOf(84, 101, 37, 1), Region::FromRect({49, 17, 50, 18}));
    EXPECT_EQ(regionOf(84, 200, 10, 2), Region::FromRect({96, 4, 103, 5}));
    EXPECT_TRUE(regionOf(85, 800, 600, 0).Intersect(whole800).IsEmpty());
    EXPECT_TRUE(regionOf(85, 37, 101, 0).Intersect(Region::FromRect({0, 0, 37, 101})).IsEmpty());
    // ... and ends as the whole picture but the pixel before the centre, where its shape has
    // shrunk to zero size (the renderer draws the whole picture at 100).
    EXPECT_EQ(regionOf(85, 800, 600, 100), whole800.Subtract(Region::FromRect({399, 299, 400, 300})));

    // 110 at 50 on 800 x 600: the triangle (0, 0), (800, 0), (0, 600) by the pixels'
    // top-left corners, 240,600 pixels rather than exactly half the picture.
    const Region diagonal = regionOf(110, 800, 600, 50);
    EXPECT_EQ(diagonal.Area(), 240600);
    EXPECT_TRUE(diagonal.Contains(799, 0));
    EXPECT_TRUE(diagonal.Contains(0, 599));
    EXPECT_FALSE(diagonal.Contains(799, 1));
    EXPECT_EQ(regionOf(110, 800, 600, 100).Intersect(whole800), whole800);

    // 117 is empty while PW < 5: on 40 x 30, PW is 4 at P = 11 and 5 at P = 12.
    EXPECT_TRUE(regionOf(117, 40, 30, 11).IsEmpty());
    EXPECT_FALSE(regionOf(117, 40, 30, 12).IsEmpty());
    EXPECT_TRUE(regionOf(117, 800, 600, 0).IsEmpty());
    // At 100 the triangles, with legs twice the cell, cover every cell.
    EXPECT_EQ(regionOf(117, 800, 600, 100).Intersect(whole800), whole800);

    // On a wide picture 83's front is a circle of radius H, 80's an ellipse W by H.
    const Region r83 = regionOf(83, 800, 600, 50), r80 = regionOf(80, 800, 600, 50);
    EXPECT_EQ(r83, Region::RoundRect(0, 0, 2400, 1800, 1200, 1200));
    EXPECT_NE(r83.Intersect(whole800).Area(), r80.Intersect(whole800).Area());
}

// Procedures: rendered through the show control, as they run in a show.
Region Shown(int32_t n, int32_t w, int32_t h, int32_t p)
{
    const Bitmap old = Plain(w, h, kOld), pic = CoordinatePicture(w, h);
    EffectRenderer renderer(old, pic, n);
    const Bitmap& frame = renderer.Frame(p);
    EXPECT_TRUE(ShowsNewOn(frame, pic, ShownPixels(frame, pic)));
    return ShownPixels(frame, pic);
}

TEST(CurvedDiagonalEffects, Sweeps)
{
    // At 1 the fan has the centre and one point: no area, the old picture stays.
    for (int32_t n : {143, 144}) {
        EXPECT_TRUE(Shown(n, 800, 600, 1).IsEmpty()) << n;
        EXPECT_TRUE(Shown(n, 9, 5, 1).IsEmpty()) << n;
    }
    // At 26 the fan covers a quarter from twelve o'clock: the top right for the clockwise
    // sweep, the top left for the anticlockwise one.
    const Region cw = Shown(143, 800, 600, 26), acw = Shown(144, 800, 600, 26);
    EXPECT_TRUE(cw.Contains(790, 10));
    EXPECT_TRUE(cw.Contains(410, 10));
    EXPECT_FALSE(cw.Contains(390, 10));
    EXPECT_FALSE(cw.Contains(790, 310));
    EXPECT_TRUE(acw.Contains(10, 10));
    EXPECT_FALSE(acw.Contains(410, 10));
    // The radius reaches the corners: at 99 only a sliver left of twelve o'clock is old.
    const Region late = Shown(143, 800, 600, 99);
    for (TPoint corner : {TPoint{799, 0}, TPoint{799, 599}, TPoint{0, 599}})
        EXPECT_TRUE(late.Contains(corner.X, corner.Y)) << corner.X << "," << corner.Y;
    EXPECT_FALSE(late.Contains(390, 0));
}

TEST(CurvedDiagonalEffects, TurningShapes)
{
    // 149 at 50 has turned half way round: the centred PW x PH rectangle again.
    EXPECT_EQ(Shown(149, 800, 600, 50), Region::FromRect({200, 150, 600, 450}));
    EXPECT_EQ(Shown(149, 600, 800, 50), Region::FromRect({150, 200, 450, 600}));
    // At 25 a quarter turn: the 200 x 150 rectangle stands 150 wide and 200 high.
    EXPECT_EQ(Shown(149, 800, 600, 25), Region::FromRect({325, 200, 475, 400}));
    // 150 at 50: the star unturned, tips at twice PW and PH from the centre.
    const TPoint star[] = {{400 - 800, 300}, {200, 150}, {400, 300 - 600}, {600, 150},
                           {400 + 800, 300}, {600, 450}, {400, 300 + 600}, {200, 450}};
    EXPECT_EQ(Shown(150, 800, 600, 50), Region::Polygon(star).Intersect(Region::FromRect({0, 0, 800, 600})));
}

TEST(CurvedDiagonalBuilders, FanAndRotation)
{
    EXPECT_TRUE(FanRegion(10, 10, 5, 0, 0, 1).IsEmpty());
    EXPECT_TRUE(FanRegion(10, 10, 5, 1, 0, 1).IsEmpty());
    // Four points a quarter turn apart from three o'clock, clockwise on the screen; the
    // last one is a step short of the end, so the quarter between twelve and three
    // o'clock stays open: three quarters of a diamond.
    const Region fan = FanRegion(10, 10, 10, 4, 0, 2 * std::numbers::pi);
    const TPoint threeQuarters[] = {{10, 10}, {20, 10}, {10, 20}, {0, 10}, {10, 0}};
    EXPECT_EQ(fan, Region::Polygon(threeQuarters));
    EXPECT_TRUE(fan.Contains(12, 12));
    EXPECT_FALSE(fan.Contains(12, 7));

    // A quarter turn is clockwise on the screen; coordinates round to nearest.
    TPoint pts[] = {{15, 10}, {10, 3}, {10, 10}};
    RotatePoints(pts, 10, 10, std::numbers::pi / 2);
    EXPECT_EQ(pts[0], (TPoint{10, 15}));
    EXPECT_EQ(pts[1], (TPoint{17, 10}));
    EXPECT_EQ(pts[2], (TPoint{10, 10}));
}

}  // namespace
