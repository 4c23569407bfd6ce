// The vertical, corner, centre and quarter copy effects 18..57.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "effect_frames.h"
#include "transitions/effect.h"
#include "transitions/effect_catalogue.h"
#include "transitions/effect_renderer.h"

namespace {

using namespace effect_frames;

struct Pieces {
    std::vector<TRect> earlier;  // what the rule drew and invalidated itself
    TRect dest, source;          // the final piece it leaves to the renderer
    friend bool operator==(const Pieces&, const Pieces&) = default;
};

Pieces RunRule(int32_t number, const FrameGeometry& g)
{
    const EffectRule* rule = FindEffectRule(number);
    EXPECT_NE(rule, nullptr) << number;
    Pieces r;
    if (!rule)
        return r;
    Bitmap screen(g.W, g.H), picture(g.W, g.H);
    FrameContext frame{screen, picture, g, [&](const TRect& rect) { r.earlier.push_back(rect); }};
    r.dest = r.source = TRect{0, 0, g.W, g.H};
    rule->Copy(frame, r.dest, r.source);
    return r;
}

// Every rule at one frame, worked out by hand: W = 201, H = 101, PW = 74, PH = 37. Both
// sides odd, so halves truncate (PH div 2 = 18, (PW - W) div 2 = -63 toward zero).
TEST(VerticalCornerCopyEffects, RulesAtOneFrame)
{
    const FrameGeometry g{.W = 201, .H = 101, .P = 37, .Step = 4, .PW = 74, .PH = 37, .BW = 9};
    const TRect whole{0, 0, 201, 101};
    const TRect centre{63, 32, 137, 69};
    auto stretch = [&](TRect d) { return Pieces{{}, d, whole}; };
    auto same = [](TRect d) { return Pieces{{}, d, d}; };
    auto from = [](TRect d, TRect s) { return Pieces{{}, d, s}; };
    auto with = [](std::vector<TRect> earlier, Pieces last) {
        last.earlier = std::move(earlier);
        return last;
    };
    const std::map<int32_t, Pieces> want = {
        {18, stretch({0, 64, 201, 101})},
        {19, stretch({0, 0, 201, 37})},
        {20, stretch({0, 64, 201, 165})},
        {21, stretch({0, -64, 201, 37})},
        {22, same({0, 0, 201, 37})},
        {23, same({0, 64, 201, 101})},
        {24, from({0, 0, 201, 165}, {0, 0, 201, 37})},
        {25, from({0, -64, 201, 101}, {0, 64, 201, 101})},
        {26, from({0, -64, 201, 165}, {0, 32, 201, 69})},
        {27, stretch({0, 32, 201, 69})},
        {28, same({0, 32, 201, 69})},
        {29, with({{0, 0, 201, 19}}, same({0, 82, 201, 101}))},
        {30, with({{0, 0, 201, 19}}, from({0, 82, 201, 101}, {0, 50, 201, 101}))},
        // The roll is H div 10 = 10 rows in the middle of the transition.
        {31, with({{0, 37, 201, 47}}, same({0, 0, 201, 37}))},
        {32, with({{0, 54, 201, 64}}, same({0, 64, 201, 101}))},
        {33, with({{0, 0, 201, 37}}, from({0, 37, 201, 101}, {0, 37, 201, 42}))},
        {34, with({{0, 64, 201, 101}}, from({0, 0, 201, 64}, {0, 59, 201, 64}))},
        {35, stretch({127, 64, 201, 101})},
        {36, stretch({127, 0, 201, 37})},
        {37, stretch({0, 0, 74, 37})},
        {38, stretch({0, 64, 74, 101})},
        {39, stretch({127, 64, 328, 165})},
        {40, stretch({127, -64, 328, 37})},
        {41, stretch({-127, -64, 74, 37})},
        {42, stretch({-127, 64, 74, 165})},
        {43, same({0, 0, 74, 37})},
        {44, same({0, 64, 74, 101})},
        {45, same({127, 64, 201, 101})},
        {46, same({127, 0, 201, 37})},
        {47, from({0, 0, 328, 165}, {0, 0, 74, 37})},
        {48, from({0, -64, 328, 101}, {0, 64, 74, 101})},
        {49, from({-127, -64, 201, 101}, {127, 64, 201, 101})},
        {50, from({-127, 0, 201, 165}, {127, 0, 201, 37})},
        {51, from({-127, -64, 328, 165}, centre)},
        {52, stretch(centre)},
        {53, same(centre)},
        {54, with({{0, 0, 201, 18}, {0, 83, 201, 101}, {0, 0, 37, 101}}, same({164, 0, 201, 101}))},
        {55, with({{0, 0, 38, 19}, {0, 82, 38, 101}, {163, 82, 201, 101}}, same({163, 0, 201, 19}))},
        {56, with({{0, 0, 38, 19}, {0, 83, 38, 101}, {164, 83, 201, 101}}, from({164, 0, 201, 19}, {101, 0, 201, 51}))},
        {57, with({{-63, 0, 38, 51}, {99, -32, 201, 19}, {164, 49, 264, 101}}, from({0, 83, 101, 133}, {0, 51, 101, 101}))},
    };
    ASSERT_EQ(want.size(), 40u);
    for (const auto& [n, expected] : want) {
        SCOPED_TRACE(::testing::Message() << "effect " << n);
        const Pieces got = RunRule(n, g);
        EXPECT_EQ(got.earlier, expected.earlier);
        EXPECT_EQ(got.dest, expected.dest);
        EXPECT_EQ(got.source, expected.source);
    }
}

// The rolled edge of the unrolls: growing over the first fifth, shrinking over the last.
TEST(VerticalCornerCopyEffects, UnrollRollHeight)
{
    struct Case {
        int32_t PH;
        TRect roll31, final31, roll32;
    };
    const Case cases[] = {
        {10, {0, 10, 9, 15}, {0, 0, 9, 10}, {0, 86, 9, 91}},  // roll PH div 2
        {90, {0, 90, 9, 95}, {0, 0, 9, 90}, {0, 6, 9, 11}},   // roll (H - PH) div 2, B - B div 2
        {0, {0, 0, 9, 0}, {0, 0, 9, 0}, {0, 101, 9, 101}},     // nothing at the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "PH " << c.PH);
        const FrameGeometry g{.W = 9, .H = 101, .P = 0, .Step = 4, .PW = 0, .PH = c.PH, .BW = 1};
        const Pieces top = RunRule(31, g), bottom = RunRule(32, g);
        EXPECT_EQ(top.earlier, std::vector<TRect>{c.roll31});
        EXPECT_EQ(top.dest, c.final31);
        EXPECT_EQ(bottom.earlier, std::vector<TRect>{c.roll32});
    }
}

TEST(VerticalCornerCopyEffects, CentreHalvesTruncate)
{
    const FrameGeometry g{.W = 10, .H = 601, .P = 50, .Step = 4, .PW = 5, .PH = 300, .BW = 27};
    EXPECT_EQ(RunRule(28, g).dest, (TRect{0, 150, 10, 450}));
}

// The pixels of the new picture a frame shows, as (x, y) or {-1, -1} for the old picture;
// CoordinatePicture keeps y in one byte, so the pictures here stay under 256 rows.
TPoint Shown(const Bitmap& frame, int32_t x, int32_t y)
{
    const TColor c = frame.Pixel(x, y);
    if (c == kOld)
        return TPoint{-1, -1};
    return TPoint{GetRValue(c) | ((GetGValue(c) & 0x7F) << 8), GetBValue(c)};
}

// At P = 0 only the two-sided and quarter effects draw, and only their one-pixel pieces.
TEST(VerticalCornerCopyEffects, AtZeroOnlyOnePixelPiecesShow)
{
    for (auto [w, h] : {std::pair{9, 7}, std::pair{8, 11}, std::pair{13, 13}}) {
        const Bitmap old = Plain(w, h, kOld), pic = CoordinatePicture(w, h);
        for (int32_t n = 18; n <= 57; ++n) {
            SCOPED_TRACE(::testing::Message() << "effect " << n << " size " << w << "x" << h);
            EffectRenderer renderer(old, pic, n);
            const Bitmap& frame = renderer.Frame(0);
            // What each pixel should show; everything else stays old.
            std::map<std::pair<int32_t, int32_t>, TPoint> want;
            switch (n) {
            case 29:  // the top row
                for (int32_t x = 0; x < w; ++x)
                    want[{x, 0}] = {x, 0};
                break;
            case 30:  // the top half squeezed into the top row: shrinking to one row keeps row 0
                for (int32_t x = 0; x < w; ++x)
                    want[{x, 0}] = {x, 0};
                break;
            case 55:  // three corner pixels
                want[{0, 0}] = {0, 0};
                want[{0, h - 1}] = {0, h - 1};
                want[{w - 1, h - 1}] = {w - 1, h - 1};
                break;
            case 56:  // the top-left quarter squeezed into the top-left pixel: shrinking to
                      // one column takes the last-but-one, to one row the first
                want[{0, 0}] = {w / 2 - 1, 0};
                break;
            case 57:  // the far column of the top-left quarter, the bottom row of the top-right one
                for (int32_t y = 0; y <= h / 2; ++y)
                    want[{0, y}] = {w / 2, y};
                for (int32_t x = w / 2 - 1; x < w; ++x)
                    want[{x, 0}] = {x, h / 2};
                break;
            }
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const auto it = want.find({x, y});
                    const TPoint expected = it == want.end() ? TPoint{-1, -1} : it->second;
                    const TPoint got = Shown(frame, x, y);
                    EXPECT_TRUE(got == expected) << "pixel (" << x << ", " << y << ") shows (" << got.X << ", "
                                                 << got.Y << "), expected (" << expected.X << ", " << expected.Y << ")";
                }
            EXPECT_EQ(renderer.Frame(100), pic);
        }
    }
}

// Frames in the middle, through the renderer, on a landscape, a portrait and an odd size.
TEST(VerticalCornerCopyEffects, FramesInTheMiddle)
{
    for (auto [w, h] : {std::pair{40, 30}, std::pair{30, 40}, std::pair{41, 31}}) {
        SCOPED_TRACE(::testing::Message() << "size " << w << "x" << h);
        const Bitmap old = Plain(w, h, kOld), pic = CoordinatePicture(w, h);
        const FrameGeometry g = ComputeProgressGeometry(TRect{0, 0, w, h}, 50, 4);
        auto frameAt = [&](int32_t n, int32_t p) {
            EffectRenderer renderer(old, pic, n);
            return renderer.Frame(p);
        };
        // Reveal from bottom: the rows H - PH.. unscaled, the rest old.
        Bitmap frame = frameAt(23, 50);
        for (int32_t y = 0; y < h; ++y)
            EXPECT_TRUE(Shown(frame, w / 2, y) == (y < h - g.PH ? TPoint{-1, -1} : TPoint{w / 2, y})) << y;
        // Slide in from top left: the bottom-right part of the picture in the top-left corner.
        frame = frameAt(41, 50);
        EXPECT_TRUE(Shown(frame, 0, 0) == (TPoint{w - g.PW, h - g.PH}));
        EXPECT_TRUE(Shown(frame, g.PW - 1, g.PH - 1) == (TPoint{w - 1, h - 1}));
        EXPECT_TRUE(Shown(frame, g.PW, 0) == (TPoint{-1, -1}));
        EXPECT_TRUE(Shown(frame, 0, g.PH) == (TPoint{-1, -1}));
        // Reveal in to centre: four bands, the centre still old.
        frame = frameAt(54, 50);
        EXPECT_TRUE(Shown(frame, w / 2, 0) == (TPoint{w / 2, 0}));
        EXPECT_TRUE(Shown(frame, w - 1, h / 2) == (TPoint{w - 1, h / 2}));
        EXPECT_TRUE(Shown(frame, w / 2, h / 2) == (TPoint{-1, -1}));
        // Unroll from top: uncovered rows unscaled; the roll below mirrors the next rows,
        // its far side first.
        frame = frameAt(31, 50);
        EXPECT_TRUE(Shown(frame, 1, g.PH - 1) == (TPoint{1, g.PH - 1}));
        const int32_t roll = h / 10;
        EXPECT_TRUE(Shown(frame, 1, g.PH) == (TPoint{1, g.PH + 2 * roll - 1}));
    }
}

}  // namespace
