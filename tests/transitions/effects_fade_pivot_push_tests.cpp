// Fade, pivots, push and squeeze: 118..122 and 128..135, and the fast pixel routines
// against their references.
#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <random>

#include "effect_frames.h"
#include "graphics/stretch.h"
#include "transitions/effect.h"
#include "transitions/effect_catalogue.h"
#include "transitions/frame_composer.h"
#include "transitions/effect_renderer.h"
#include "transitions/fade_blend.h"
#include "transitions/pivot_draw.h"

namespace {

using namespace effect_frames;

Bitmap RandomBitmap(int32_t w, int32_t h, std::mt19937& rng)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t i = 0; i < 3 * w; ++i)
            b.Row(y)[i] = static_cast<uint8_t>(rng());
    return b;
}

TEST(FadeBlend, DividesEachTermOnItsOwn)
{
    for (auto [oldColour, want] : {std::pair{RGB(0, 0, 0), 127}, std::pair{RGB(255, 255, 255), 254}}) {
        EffectRenderer renderer(Plain(5, 3, oldColour), Plain(5, 3, RGB(255, 255, 255)), 118);
        EXPECT_EQ(renderer.Frame(50), Plain(5, 3, RGB(want, want, want)));
        EXPECT_EQ(renderer.Frame(0), Plain(5, 3, oldColour));
    }
    // Each byte on its own: 200 * 70 div 100 + 10 * 30 div 100 = 140 + 3.
    EffectRenderer renderer(Plain(2, 2, RGB(200, 100, 1)), Plain(2, 2, RGB(10, 99, 255)), 118);
    EXPECT_EQ(renderer.Frame(30).Pixel(1, 1), RGB(143, 99, 76));
}

TEST(FadeBlend, FastPathMatchesReference)
{
    std::mt19937 rng(118);
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{3, 7}, std::pair{37, 5}, std::pair{203, 2}}) {
        const Bitmap old = RandomBitmap(w, h, rng), pic = RandomBitmap(w, h, rng);
        for (int32_t p = 0; p <= 100; ++p) {
            Bitmap fast = old, reference = old;
            FadeBlend(fast, pic, p);
            FadeBlendReference(reference, pic, p);
            ASSERT_EQ(fast, reference) << "P " << p << " size " << w << "x" << h;
        }
    }
}

// Every vector path the processor has, on pictures smaller than one tile and larger than
// several (the rows go on from tile to tile in groups that cross the tiles' edges), with
// the pivots of the effects and others, at the effects' angles and at any angle.
TEST(PivotDraw, FastPathsMatchReference)
{
    std::mt19937 rng(119);
    std::uniform_real_distribution<double> anyAngle(-7.0, 7.0);
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {7, 3}, {3, 7}, {64, 48}, {33, 50}, {300, 70}, {45, 260}};
    for (auto [w, h] : sizes) {
        const Bitmap old = RandomBitmap(w, h, rng), pic = RandomBitmap(w, h, rng);
        const TPoint pivots[] = {{-1, -1}, {-1, h}, {w, -1}, {w, h}, {w / 2, h / 3}};
        std::vector<double> angles;
        for (int32_t p = 0; p <= 100; p += (w > 10 ? 5 : 1))
            angles.push_back((100 - p) * std::numbers::pi / 200);
        for (int i = 0; i < 8; ++i)
            angles.push_back(anyAngle(rng));  // every quadrant: the runs of a row turn around
        for (const TPoint& pivot : pivots)
            for (double angle : angles) {
                Bitmap reference = old;
                PivotDrawReference(reference, pic, pivot.X, pivot.Y, angle);
                for (PivotPath path : {PivotPath::Portable, PivotPath::Avx2, PivotPath::Avx512}) {
                    if (!PivotPathAvailable(path))
                        continue;
                    Bitmap fast = old;
                    PivotDrawWith(path, fast, pic, pivot.X, pivot.Y, angle);
                    ASSERT_EQ(fast, reference) << "path " << static_cast<int>(path) << " pivot (" << pivot.X
                                               << ", " << pivot.Y << ") angle " << angle << " size " << w << "x"
                                               << h;
                }
            }
        // No turn at all: the picture exactly.
        Bitmap straight = old;
        PivotDraw(straight, pic, -1, -1, 0.0);
        EXPECT_EQ(straight, pic);
    }
}

// The new picture's pixel that frame pixel (x, y) shows, or {-1, -1} for the old picture.
TPoint Shown(const Bitmap& frame, int32_t x, int32_t y)
{
    const TColor c = frame.Pixel(x, y);
    if (c == kOld)
        return TPoint{-1, -1};
    return TPoint{GetRValue(c) | ((GetGValue(c) & 0x7F) << 8), GetBValue(c)};
}

TEST(Pivots, SwingInFromAQuarterTurn)
{
    const int32_t w = 60, h = 40;
    const Bitmap old = Plain(w, h, kOld), pic = CoordinatePicture(w, h);
    for (int32_t n = 119; n <= 122; ++n) {
        EffectRenderer renderer(old, pic, n);
        EXPECT_EQ(renderer.Frame(0), old) << n;  // the turned picture lies wholly outside
        EXPECT_EQ(renderer.Frame(100), pic) << n;
    }
    // Pivot from top left at an eighth of a turn: the new picture above the diagonal from
    // the top-left corner, the old one below it. (10, 2) is 11 and 3 from the pivot:
    // 11 C - 3 S = 5.66 and 11 S + 3 C = 9.90 round to 6 and 10.
    EffectRenderer renderer(old, pic, 119);
    const Bitmap& frame = renderer.Frame(50);
    EXPECT_TRUE(Shown(frame, 10, 2) == (TPoint{5, 9}));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (y > x) {
                EXPECT_TRUE(Shown(frame, x, y) == (TPoint{-1, -1})) << x << ", " << y;
            } else if (x > y + 1 && x + y < h) {
                EXPECT_FALSE(Shown(frame, x, y) == (TPoint{-1, -1})) << x << ", " << y;
            }
        }
}

// The pivots draw the old picture's pixels beside the turned one themselves, so the frame
// composer does not copy the old picture first: whatever the frame held before, each
// frame is the old picture with the new one turned over it. A hook that draws on the old
// picture before the effect still has its drawing kept where the new picture leaves it.
TEST(Pivots, DrawTheOldPictureThemselves)
{
    std::mt19937 rng(120);
    const int32_t w = 150, h = 40;
    const Bitmap old = RandomBitmap(w, h, rng), pic = RandomBitmap(w, h, rng);
    const TColor kMark = RGB(250, 0, 250);
    for (int32_t n = 119; n <= 122; ++n) {
        const EffectRule* rule = FindEffectRule(n);
        ASSERT_NE(rule, nullptr);
        const int32_t PX = n <= 120 ? -1 : w, PY = n % 2 ? -1 : h;
        for (int32_t p : {0, 1, 30, 50, 99, 100}) {
            Bitmap expected(w, h);
            PivotDrawReference(expected, pic, PX, PY, (100 - p) * std::numbers::pi / 200, &old);
            if (p == 100)
                expected = pic;
            Bitmap screen = Plain(w, h, RGB(9, 9, 9));
            ComposeTransitionFrame(screen, TransitionFrameInput{old, pic, rule, p, 4, false});
            EXPECT_EQ(screen, expected) << n << " at " << p;

            // With the hook: the old picture drawn, then the hook's corner pixel, then the effect.
            Bitmap marked = Plain(w, h, RGB(9, 9, 9));
            TransitionFrameHooks hooks;
            hooks.BeforeNewFrame = [&](const Bitmap&, Bitmap& frame) { frame.SetPixel(w / 2, h - 1, kMark); };
            ComposeTransitionFrame(marked, TransitionFrameInput{old, pic, rule, p, 4, false}, hooks);
            Bitmap withMark = old;
            withMark.SetPixel(w / 2, h - 1, kMark);
            Bitmap expectedMarked = withMark;
            PivotDrawReference(expectedMarked, pic, PX, PY, (100 - p) * std::numbers::pi / 200);
            if (p == 100)
                expectedMarked = pic;
            EXPECT_EQ(marked, expectedMarked) << n << " at " << p;
        }
    }
}

// Old picture (x, y): red x low byte, green x high bits without the mark 0x80 of the new
// picture, blue y low byte.
Bitmap OldCoordinatePicture(int32_t w, int32_t h)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB(x & 0xFF, (x >> 8) & 0x7F, y & 0xFF));
    return b;
}

struct Source {
    bool fromNew;
    int32_t x, y;
    friend bool operator==(const Source&, const Source&) = default;
};

Source SourceOf(const Bitmap& frame, int32_t x, int32_t y)
{
    const TColor c = frame.Pixel(x, y);
    return Source{(GetGValue(c) & 0x80) != 0, GetRValue(c) | ((GetGValue(c) & 0x7F) << 8), GetBValue(c)};
}

// Where each frame pixel of a push comes from, stated per axis: the new picture moved in
// unscaled, the old one moved unscaled or squeezed by the platform's index rule.
Source PushSource(int32_t n, const FrameGeometry& g, int32_t x, int32_t y)
{
    const int32_t W = g.W, H = g.H, PW = g.PW, PH = g.PH;
    auto squeezed = [](StretchAxis axis, int32_t i, int32_t from, int32_t to) {
        return StretchSourceIndex(axis, i, from, to, false);
    };
    using enum StretchAxis;
    switch (n) {
    case 128: return x < PW ? Source{true, W - PW + x, y} : Source{false, x - PW, y};
    case 129: return x < W - PW ? Source{false, x + PW, y} : Source{true, x - (W - PW), y};
    case 130: return x < PW ? Source{true, W - PW + x, y} : Source{false, squeezed(Horizontal, x - PW, W, W - PW), y};
    case 131: return x < W - PW ? Source{false, squeezed(Horizontal, x, W, W - PW), y} : Source{true, x - (W - PW), y};
    case 132: return y < PH ? Source{true, x, H - PH + y} : Source{false, x, y - PH};
    case 133: return y < H - PH ? Source{false, x, y + PH} : Source{true, x, y - (H - PH)};
    case 134: return y < PH ? Source{true, x, H - PH + y} : Source{false, x, squeezed(Vertical, y - PH, H, H - PH)};
    case 135: return y < H - PH ? Source{false, x, squeezed(Vertical, y, H, H - PH)} : Source{true, x, y - (H - PH)};
    }
    return {};
}

TEST(PushAndSqueeze, EveryPixelFromItsPlace)
{
    for (auto [w, h] : {std::pair{40, 30}, std::pair{30, 40}, std::pair{41, 31}})
        for (int32_t p : {1, 25, 50, 99})
            for (int32_t n = 128; n <= 135; ++n) {
                SCOPED_TRACE(::testing::Message() << "effect " << n << " P " << p << " size " << w << "x" << h);
                EffectRenderer renderer(OldCoordinatePicture(w, h), CoordinatePicture(w, h), n);
                const Bitmap& frame = renderer.Frame(p);
                const FrameGeometry g = ComputeProgressGeometry(TRect{0, 0, w, h}, p, 4);
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        ASSERT_TRUE(SourceOf(frame, x, y) == PushSource(n, g, x, y)) << "pixel (" << x << ", " << y << ")";
            }
}

TEST(PushAndSqueeze, HalfwayAndThreeQuarters)
{
    const Bitmap old = OldCoordinatePicture(800, 4), pic = CoordinatePicture(800, 4);
    // Push right at 50: the right half of the new picture on the left, the left half of
    // the old one on the right.
    EffectRenderer push(old, pic, 128);
    const Bitmap& pushed = push.Frame(50);
    for (int32_t x = 0; x < 800; ++x)
        ASSERT_TRUE(SourceOf(pushed, x, 2) == (x < 400 ? Source{true, x + 400, 2} : Source{false, x - 400, 2})) << x;
    // Push and squeeze right at 75: the whole old picture in the right 200 columns, every
    // fourth column of it (the platform keeps the last of each four).
    EffectRenderer squeeze(old, pic, 130);
    const Bitmap& squeezed = squeeze.Frame(75);
    for (int32_t x = 0; x < 800; ++x)
        ASSERT_TRUE(SourceOf(squeezed, x, 1) == (x < 600 ? Source{true, x + 200, 1} : Source{false, 4 * (x - 600) + 3, 1}))
            << x;
}

}  // namespace
