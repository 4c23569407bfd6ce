// The catalogue and the horizontal copy effects 1..17, rendered through the show
// control's renderer. Pictures encode their coordinates so that a frame pixel tells
// which pixel of the new picture it shows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "graphics/muldiv.h"
#include "transitions/effect.h"
#include "transitions/effect_catalogue.h"
#include "transitions/effect_renderer.h"

namespace {

constexpr TColor kOld = RGB(1, 2, 3);

// New-picture pixel (x, y): red = x low byte, green = 0x80 | x high bits, blue = y low byte.
Bitmap CoordinatePicture(int32_t w, int32_t h)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB(x & 0xFF, 0x80 | (x >> 8), y & 0xFF));
    return b;
}

Bitmap Plain(int32_t w, int32_t h, TColor c)
{
    Bitmap b(w, h);
    b.Fill(c);
    return b;
}

// The column of the new picture that frame pixel (x, y) shows; -1 for the old picture.
int32_t NewColumn(const Bitmap& frame, int32_t x, int32_t y)
{
    const TColor c = frame.Pixel(x, y);
    if (c == kOld)
        return -1;
    return GetRValue(c) | ((GetGValue(c) & 0x7F) << 8);
}

std::vector<int32_t> Columns(const Bitmap& frame, int32_t y = 0)
{
    std::vector<int32_t> cols;
    for (int32_t x = 0; x < frame.Width(); ++x)
        cols.push_back(NewColumn(frame, x, y));
    return cols;
}

// What a copy rule hands back for one geometry: the rectangles it invalidated (its earlier
// pieces) and its final DestRect / SourceRect.
struct RuleResult {
    std::vector<TRect> earlier;
    TRect dest, source;
};

RuleResult RunRule(int32_t number, const FrameGeometry& g)
{
    const EffectRule* rule = FindEffectRule(number);
    EXPECT_NE(rule, nullptr);
    // The rule takes its sizes from the geometry; small bitmaps keep the copies cheap.
    Bitmap screen(1, 1), picture(1, 1);
    RuleResult r;
    FrameContext frame{screen, picture, g, [&](const TRect& rect) { r.earlier.push_back(rect); }};
    r.dest = r.source = TRect{0, 0, g.W, g.H};
    rule->Copy(frame, r.dest, r.source);
    return r;
}

// The table of the horizontal copy effects, written out independently of the copy tables.
RuleResult Expected(int32_t n, const FrameGeometry& g)
{
    const int32_t W = g.W, H = g.H, PW = g.PW;
    const TRect whole{0, 0, W, H};
    auto same = [](TRect r) { return RuleResult{{}, r, r}; };
    switch (n) {
    case 1: return {{}, {W - PW, 0, W, H}, whole};
    case 2: return {{}, {0, 0, PW, H}, whole};
    case 3: return {{}, {W - PW, 0, 2 * W - PW, H}, whole};
    case 4: return {{}, {PW - W, 0, PW, H}, whole};
    case 5: return same({0, 0, PW, H});
    case 6: return same({W - PW, 0, W, H});
    case 7: return {{}, {0, 0, 2 * W - PW, H}, {0, 0, PW, H}};
    case 8: return {{}, {PW - W, 0, W, H}, {W - PW, 0, W, H}};
    case 9: return {{}, {PW - W, 0, 2 * W - PW, H}, {(W - PW) / 2, 0, (W + PW) / 2, H}};
    case 10: return {{}, {(W - PW) / 2, 0, (W + PW) / 2, H}, whole};
    case 11: return same({(W - PW) / 2, 0, (W + PW) / 2, H});
    case 12: return {{{0, 0, PW / 2 + 1, H}}, {W - PW / 2 - 1, 0, W, H}, {W - PW / 2 - 1, 0, W, H}};
    case 13: return {{{0, 0, PW / 2 + 1, H}}, {W - PW / 2 - 1, 0, W, H}, {W / 2, 0, W, H}};
    case 14: {
        const int32_t d = PW < W / 5 ? PW / 2 : W < PW + W / 5 ? (W - PW) / 2 : W / 10;
        return {{{PW, 0, PW + d, H}}, {0, 0, PW, H}, {0, 0, PW, H}};
    }
    case 15: {
        const int32_t A = W - PW;
        const int32_t V = W < A + W / 5 ? A - PW / 2 : A < W / 5 ? A - A / 2 : A - W / 10;
        return {{{V, 0, A, H}}, {A, 0, W, H}, {A, 0, W, H}};
    }
    case 16: return {{{0, 0, PW, H}}, {PW, 0, W, H}, {PW, 0, PW + W / 20, H}};
    case 17: return {{{W - PW, 0, W, H}}, {0, 0, W - PW, H}, {W - PW - W / 20, 0, W - PW, H}};
    }
    return {};
}

TEST(EffectCatalogue, NamesNumbersAndKinds)
{
    EXPECT_STREQ(Effects()[1].Name, "Expand from right");
    EXPECT_STREQ(Effects()[17].Name, "Build up from left");
    EXPECT_STREQ(Effects()[76].Name, "Unven shred from bottom");
    EXPECT_STREQ(Effects()[134].Name, "Push and sqeeze down");
    EXPECT_STREQ(Effects()[150].Name, "Rotational star");
    // Same names, different effects.
    EXPECT_STREQ(Effects()[18].Name, Effects()[33].Name);
    EXPECT_STREQ(Effects()[25].Name, Effects()[34].Name);
    EXPECT_STREQ(EffectName(0), "");
    EXPECT_STREQ(EffectName(151), "");
    // The kinds by number, as savers have always had them: every effect has its rule, of
    // the kind its number belongs to.
    struct Range {
        int32_t first, last;
        EffectKind kind;
    } const ranges[] = {{1, 57, EffectKind::Copy},   {58, 117, EffectKind::Region},
                        {118, 122, EffectKind::Pixel}, {123, 127, EffectKind::Region},
                        {128, kEffectCount, EffectKind::Procedure}};
    for (const Range& range : ranges)
        for (int32_t n = range.first; n <= range.last; ++n) {
            EXPECT_GT(std::strlen(Effects()[n].Name), 0u) << n;
            const EffectRule* rule = FindEffectRule(n);
            ASSERT_NE(rule, nullptr) << n;
            EXPECT_EQ(rule->Number, n);
            EXPECT_EQ(KindOfEffect(n), range.kind) << n;
            // Only the procedure effects carry a procedure in the catalogue.
            EXPECT_EQ(Effects()[n].Proc != nullptr, range.kind == EffectKind::Procedure) << n;
        }
    for (const int32_t n : {0, -1, kEffectCount + 1}) {
        EXPECT_EQ(FindEffectRule(n), nullptr) << n;
        EXPECT_EQ(KindOfEffect(n), std::nullopt) << n;
    }
}

TEST(ProgressGeometry, LongerSideScalesShorterFollows)
{
    FrameGeometry g = ComputeProgressGeometry(TRect{0, 0, 600, 800}, 50, 4);
    EXPECT_EQ(g.PH, 400);
    EXPECT_EQ(g.PW, 300);
    g = ComputeProgressGeometry(TRect{0, 0, 800, 600}, 4, 4);
    EXPECT_EQ(g.BW, 36);
    EXPECT_EQ(g.PW, 32);
    EXPECT_EQ(g.PH, 24);
    g = ComputeProgressGeometry(TRect{0, 0, 801, 601}, 100, 4);
    EXPECT_EQ(g.PW, 801);
    EXPECT_EQ(g.PH, 601);
    // MulDiv rounds halves away from zero: 801 * 50 / 100 = 400.5.
    EXPECT_EQ(ComputeProgressGeometry(TRect{0, 0, 801, 601}, 50, 4).PW, 401);
}

// The rules against the table, on odd and even sizes and across the whole progress range.
TEST(HorizontalCopyEffects, RulesFollowTheTable)
{
    const TRect sizes[] = {{0, 0, 800, 600}, {0, 0, 801, 601}, {0, 0, 600, 800}, {0, 0, 7, 5}, {0, 0, 1, 1}};
    for (const TRect& size : sizes)
        for (int32_t p : {0, 1, 4, 19, 20, 21, 50, 79, 80, 81, 96, 99, 100})
            for (int32_t n = 1; n <= 17; ++n) {
                const FrameGeometry g = ComputeProgressGeometry(size, p, 4);
                const RuleResult got = RunRule(n, g), want = Expected(n, g);
                SCOPED_TRACE(::testing::Message() << "effect " << n << " P " << p << " size " << g.W << "x" << g.H);
                EXPECT_EQ(got.earlier, want.earlier);
                EXPECT_EQ(got.dest, want.dest);
                EXPECT_EQ(got.source, want.source);
            }
}

TEST(HorizontalCopyEffects, HalvesTruncate)
{
    FrameGeometry g{.W = 801, .H = 10, .P = 50, .Step = 4, .PW = 400, .PH = 5, .BW = 36};
    EXPECT_EQ(RunRule(10, g).dest, (TRect{200, 0, 600, 10}));
    g.PW = 401;
    const RuleResult twelve = RunRule(12, g);
    EXPECT_EQ(twelve.earlier, std::vector<TRect>{(TRect{0, 0, 201, 10})});
    EXPECT_EQ(twelve.dest, (TRect{600, 0, 801, 10}));
}

TEST(HorizontalCopyEffects, AtZeroOnlyTheTwoSidedEffectsDraw)
{
    for (auto [w, h] : {std::pair{8, 3}, std::pair{9, 4}, std::pair{801, 2}}) {
        const Bitmap old = Plain(w, h, kOld), pic = CoordinatePicture(w, h);
        for (int32_t n = 1; n <= 17; ++n) {
            SCOPED_TRACE(::testing::Message() << "effect " << n << " width " << w);
            EffectRenderer renderer(old, pic, n);
            const std::vector<int32_t> cols = Columns(renderer.Frame(0), h - 1);
            std::vector<int32_t> want(w, -1);
            if (n == 12)
                want[0] = 0;
            // The half squeezed into one column shows column W div 2 - 1: the platform
            // shrinks to one pixel by taking the last-but-one source column.
            if (n == 13)
                want[0] = w / 2 - 1;
            EXPECT_EQ(cols, want);
            EXPECT_EQ(renderer.Frame(100), pic);
        }
    }
}

TEST(HorizontalCopyEffects, FramesInTheMiddle)
{
    const int32_t w = 100, h = 3;
    const Bitmap old = Plain(w, h, kOld), pic = CoordinatePicture(w, h);
    auto frameColumns = [&](int32_t n, int32_t p) {
        EffectRenderer renderer(old, pic, n);
        return Columns(renderer.Frame(p), 1);
    };
    auto identity = [](int32_t from, int32_t to) {
        std::vector<int32_t> v;
        for (int32_t x = from; x < to; ++x)
            v.push_back(x);
        return v;
    };
    auto slice = [](const std::vector<int32_t>& v, int32_t from, int32_t to) {
        return std::vector<int32_t>(v.begin() + from, v.begin() + to);
    };

    // Reveal from left: the uncovered part unscaled, the rest old.
    std::vector<int32_t> cols = frameColumns(5, 30);
    EXPECT_EQ(slice(cols, 0, 30), identity(0, 30));
    EXPECT_EQ(slice(cols, 30, 100), std::vector<int32_t>(70, -1));

    // Slide in from right: the picture's left part, unscaled, the part outside cut off.
    cols = frameColumns(3, 40);
    EXPECT_EQ(slice(cols, 0, 60), std::vector<int32_t>(60, -1));
    EXPECT_EQ(slice(cols, 60, 100), identity(0, 40));

    // Unroll from left at 50: uncovered 0..49, roll d = W div 10 = 10 drawn mirrored from
    // the next ten columns; the +1/-1 extents make it 12 columns wide (50..61).
    cols = frameColumns(14, 50);
    EXPECT_EQ(slice(cols, 0, 50), identity(0, 50));
    for (int32_t x = 50; x <= 61; ++x) {
        EXPECT_GE(cols[x], 60) << x;
        EXPECT_LT(cols[x], 70) << x;
    }
    EXPECT_EQ(cols[61], 60);  // the mirrored copy starts at its far side
    EXPECT_EQ(cols[50], 69);
    EXPECT_EQ(cols[62], -1);

    // Unroll from right at 50: uncovered 50..99, the roll 40..49 mirrored from 30..39; its
    // two extra columns fall under the uncovered part.
    cols = frameColumns(15, 50);
    EXPECT_EQ(slice(cols, 50, 100), identity(50, 100));
    EXPECT_EQ(cols[39], -1);
    for (int32_t x = 40; x < 50; ++x) {
        EXPECT_GE(cols[x], 30) << x;
        EXPECT_LT(cols[x], 40) << x;
    }
    EXPECT_EQ(cols[40], 39) << "mirrored: the far side first";
    EXPECT_EQ(cols[49], 32);

    // Build up from right near its end: the strip beyond the uncovered part reaches past
    // the picture's edge; what has no source keeps the old picture.
    cols = frameColumns(16, 99);
    EXPECT_EQ(slice(cols, 0, 99), identity(0, 99));

    // Expand in from sides at 50: each half squeezed into its strip (26 columns for 51 and
    // 50); shrinking drops columns by the platform's rule, so column 0 shows column 1.
    cols = frameColumns(13, 50);
    EXPECT_EQ(cols[0], 1);
    EXPECT_EQ(cols[25], 50);
    EXPECT_EQ(cols[99], 99);
    EXPECT_EQ(slice(cols, 26, 74), std::vector<int32_t>(48, -1));
    EXPECT_EQ(cols[74], 51);
}

// The build-ups near their end: the strip beyond the uncovered part reaches past the
// picture's edge. The copy keeps the strip's mapping and draws the pixels whose source
// run meets the picture; where the pick of such a run lies past the edge, the pixel shows
// the edge column (row) instead. The other pixels keep the old picture. 16 and 33 end at
// the right and the bottom, 17 and 34 at the left and the top; the vertical ones are read
// down a column. On 100 x 100 the strip is 5 pixels, PW = PH = P.
TEST(CopyEffects, BuildUpStripsReachingPastThePicture)
{
    const Bitmap old = Plain(100, 100, kOld), pic = CoordinatePicture(100, 100);
    struct Case {
        int32_t effect, p;
        std::vector<int32_t> edge;  // the new picture's index at the four pixels next to the far edge
    } const cases[] = {
        // 16 at 98: source 98..102 into 98..99; column 98 picks 100 from the run 98..100
        // and shows 99, column 99's run 101..102 lies outside.
        {16, 96, {96, 98, 99, -1}}, {16, 97, {96, 98, 99, -1}}, {16, 98, {96, 97, 99, -1}}, {16, 99, {96, 97, 98, 99}},
        {17, 96, {-1, 1, 2, 3}},    {17, 97, {-1, 0, 2, 3}},    {17, 98, {-1, 1, 2, 3}},    {17, 99, {0, 1, 2, 3}},
        {33, 96, {96, 97, 99, -1}}, {33, 97, {96, 97, 99, -1}}, {33, 98, {96, 97, 98, -1}}, {33, 99, {96, 97, 98, 99}},
        {34, 96, {-1, 0, 2, 3}},    {34, 97, {-1, 0, 1, 3}},    {34, 98, {-1, 0, 2, 3}},    {34, 99, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EffectRenderer renderer(old, pic, c.effect);
        const Bitmap& frame = renderer.Frame(c.p);
        const bool vertical = c.effect > 17, farEnd = c.effect == 16 || c.effect == 33;
        std::vector<int32_t> edge;
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t at = farEnd ? 96 + k : k;
            const TColor colour = vertical ? frame.Pixel(1, at) : frame.Pixel(at, 1);
            edge.push_back(colour == kOld ? -1 : vertical ? GetBValue(colour) : NewColumn(frame, at, 1));
        }
        EXPECT_EQ(edge, c.edge) << "effect " << c.effect << " at " << c.p;
    }
}

// The same on screen sizes, the whole strip: its destination is PW .. W - 1 (16) or
// 0 .. W - PW - 1 (17), its source W div 20 columns from PW (16) or ending at W - PW (17).
// On 800 x 600 at 97, 16's last drawn column 790 picks 800 from the run 799..800 and shows
// 799; 17's first drawn column 9 picks 0, its neighbour 8 stands for the run -3..-2.
TEST(CopyEffects, BuildUpStripsOnScreenSizes)
{
    struct Case {
        int32_t w, h, effect, p;
        std::vector<int32_t> strip;  // the new picture's column at each pixel of the strip's destination
    } const cases[] = {
        {800, 600, 16, 97, {777, 778, 780, 782, 783, 785, 787, 788, 790, 792, 793, 795, 797, 798, 799, -1, -1, -1, -1,
                            -1, -1, -1, -1, -1}},
        {800, 600, 16, 99, {796, 799, -1, -1, -1, -1, -1, -1}},
        {800, 600, 17, 97, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 3, 5, 6, 8, 10, 11, 13, 15, 16, 18, 20, 21, 23}},
        {800, 600, 17, 99, {-1, -1, -1, -1, -1, -1, 2, 7}},
        {601, 401, 16, 97, {584, 585, 587, 589, 590, 592, 594, 595, 597, 599, 600, -1, -1, -1, -1, -1, -1, -1}},
        {601, 401, 16, 99, {599, 600, -1, -1, -1, -1}},
        {601, 401, 17, 97, {-1, -1, -1, -1, -1, -1, -1, 0, 2, 4, 5, 7, 9, 10, 12, 14, 15, 17}},
        {601, 401, 17, 99, {-1, -1, -1, -1, 0, 5}},
    };
    for (const Case& c : cases) {
        const Bitmap old = Plain(c.w, c.h, kOld), pic = CoordinatePicture(c.w, c.h);
        EffectRenderer renderer(old, pic, c.effect);
        const std::vector<int32_t> cols = Columns(renderer.Frame(c.p), c.h / 2);
        const auto first = c.effect == 16 ? cols.end() - static_cast<std::ptrdiff_t>(c.strip.size()) : cols.begin();
        const std::vector<int32_t> strip(first, first + static_cast<std::ptrdiff_t>(c.strip.size()));
        EXPECT_EQ(strip, c.strip) << "effect " << c.effect << " at " << c.p << " on " << c.w << " x " << c.h;
    }
}

TEST(HorizontalCopyEffects, RevealInFromSides)
{
    const Bitmap old = Plain(100, 10, kOld), pic = CoordinatePicture(100, 10);
    EffectRenderer renderer(old, pic, 12);
    const Bitmap& frame = renderer.Frame(50);
    EXPECT_EQ(NewColumn(frame, 25, 0), 25);
    EXPECT_EQ(NewColumn(frame, 26, 0), -1);
    EXPECT_EQ(NewColumn(frame, 73, 0), -1);
    EXPECT_EQ(NewColumn(frame, 74, 0), 74);
}

}  // namespace
