// The vertical, corner, centre and quarter copy effects 18..57.
//
// 18..32 do along the y axis what 1..15 do along the x axis, with the top edge in place
// of the left one; 33 and 34 are the vertical build-ups. 35..50 work from a corner,
// 51..54 from the centre, 55..57 move the four quarters of the picture. Everything but
// the two vertical unrolls is a plain table of rectangles; the unrolls compute the
// height of their rolled edge.
//
// The quarters of 55..57 overlap by a pixel or two and are not all the same size: the
// rectangles below are exactly the ones savers were tuned with, so a destination one
// pixel larger than its source is stretched, not trimmed.
#include <array>

#include "transitions/copy_table.h"
#include "transitions/effect_families.h"

namespace {

using namespace copytable;

// The centred rectangle of the centre effects.
constexpr RectExpr kCentre{Div(W - PW, 2), Div(H - PH, 2), Div(W + PW, 2), Div(H + PH, 2)};

constexpr CopyRow kRows[] = {
    // Vertical counterparts of 1..13.
    {18, {Stretch({0, H - PH, W, H})}},
    {19, {Stretch({0, 0, W, PH})}},
    {20, {Stretch({0, H - PH, W, 2 * H - PH})}},
    {21, {Stretch({0, PH - H, W, PH})}},
    {22, {Same({0, 0, W, PH})}},
    {23, {Same({0, H - PH, W, H})}},
    {24, {From({0, 0, W, 2 * H - PH}, {0, 0, W, PH})}},
    {25, {From({0, PH - H, W, H}, {0, H - PH, W, H})}},
    {26, {From({0, PH - H, W, 2 * H - PH}, {0, Div(H - PH, 2), W, Div(H + PH, 2)})}},
    {27, {Stretch({0, Div(H - PH, 2), W, Div(H + PH, 2)})}},
    {28, {Same({0, Div(H - PH, 2), W, Div(H + PH, 2)})}},
    {29, {Same({0, 0, W, Div(PH, 2) + 1}), Same({0, H - Div(PH, 2) - 1, W, H})}},
    {30, {From({0, 0, W, Div(PH, 2) + 1}, {0, 0, W, Div(H, 2) + 1}),
          From({0, H - Div(PH, 2) - 1, W, H}, {0, Div(H, 2), W, H})}},
    // The vertical build-ups: a band of H div 20 rows beyond the uncovered part is
    // stretched over the rest. Near the end that band reaches past the picture's edge,
    // and the rows without a source keep the old picture.
    {33, {Same({0, 0, W, PH}), From({0, PH, W, H}, {0, PH, W, PH + Div(H, 20)})}},
    {34, {Same({0, H - PH, W, H}), From({0, 0, W, H - PH}, {0, H - PH - Div(H, 20), W, H - PH})}},

    // From a corner: squeezed, sliding, uncovered, or enlarged part shrinking into place.
    {35, {Stretch({W - PW, H - PH, W, H})}},
    {36, {Stretch({W - PW, 0, W, PH})}},
    {37, {Stretch({0, 0, PW, PH})}},
    {38, {Stretch({0, H - PH, PW, H})}},
    {39, {Stretch({W - PW, H - PH, 2 * W - PW, 2 * H - PH})}},
    {40, {Stretch({W - PW, PH - H, 2 * W - PW, PH})}},
    {41, {Stretch({PW - W, PH - H, PW, PH})}},
    {42, {Stretch({PW - W, H - PH, PW, 2 * H - PH})}},
    {43, {Same({0, 0, PW, PH})}},
    {44, {Same({0, H - PH, PW, H})}},
    {45, {Same({W - PW, H - PH, W, H})}},
    {46, {Same({W - PW, 0, W, PH})}},
    {47, {From({0, 0, 2 * W - PW, 2 * H - PH}, {0, 0, PW, PH})}},
    {48, {From({0, PH - H, 2 * W - PW, H}, {0, H - PH, PW, H})}},
    {49, {From({PW - W, PH - H, W, H}, {W - PW, H - PH, W, H})}},
    {50, {From({PW - W, 0, W, 2 * H - PH}, {W - PW, 0, W, PH})}},

    // From the centre.
    {51, {From({PW - W, PH - H, 2 * W - PW, 2 * H - PH}, kCentre)}},
    {52, {Stretch(kCentre)}},
    {53, {Same(kCentre)}},
    // Four bands moving in from the edges: top, bottom, left, then right.
    {54, {Same({0, 0, W, Div(PH, 2)}), Same({0, H - Div(PH, 2), W, H}), Same({0, 0, Div(PW, 2), H}),
          Same({W - Div(PW, 2), 0, W, H})}},

    // The quarters: uncovered from the corners (55) or squeezed into them (56), drawn
    // top-left, bottom-left, bottom-right, top-right; or each sliding in unscaled from
    // its own side (57), drawn top-left from the left, top-right from the top,
    // bottom-right from the right, bottom-left from the bottom.
    {55, {Same({0, 0, Div(PW, 2) + 1, Div(PH, 2) + 1}), Same({0, H - Div(PH, 2) - 1, Div(PW, 2) + 1, H}),
          Same({W - Div(PW, 2) - 1, H - Div(PH, 2) - 1, W, H}), Same({W - Div(PW, 2) - 1, 0, W, Div(PH, 2) + 1})}},
    {56, {From({0, 0, Div(PW, 2) + 1, Div(PH, 2) + 1}, {0, 0, Div(W, 2) + 1, Div(H, 2) + 1}),
          From({0, H - Div(PH, 2), Div(PW, 2) + 1, H}, {0, Div(H, 2) + 1, Div(W, 2) + 1, H}),
          From({W - Div(PW, 2), H - Div(PH, 2), W, H}, {Div(W, 2) + 1, Div(H, 2) + 1, W, H}),
          From({W - Div(PW, 2), 0, W, Div(PH, 2) + 1}, {Div(W, 2) + 1, 0, W, Div(H, 2) + 1})}},
    {57, {From({Div(PW - W, 2), 0, Div(PW, 2) + 1, Div(H, 2) + 1}, {0, 0, Div(W, 2) + 1, Div(H, 2) + 1}),
          From({Div(W, 2) - 1, Div(PH - H, 2), W, Div(PH, 2) + 1}, {Div(W, 2) - 1, 0, W, Div(H, 2) + 1}),
          From({W - Div(PW, 2), Div(H, 2) - 1, W + Div(W - PW, 2), H}, {Div(W, 2) + 1, Div(H, 2) - 1, W, H}),
          From({0, H - Div(PH, 2), Div(W, 2) + 1, H + Div(H - PH, 2)}, {0, Div(H, 2) + 1, Div(W, 2) + 1, H})}},
};

// Unroll from top: the uncovered part, with a roll below it showing the next rows
// mirrored. The roll grows while the uncovered part is under a fifth of the height,
// stays a tenth of it in the middle and shrinks to nothing over the last fifth.
void UnrollFromTop(FrameContext& frame, TRect& DestRect, TRect& SourceRect)
{
    const int32_t W = frame.G.W, H = frame.G.H, PH = frame.G.PH;
    int32_t d;
    if (PH < H / 5)
        d = PH / 2;
    else if (H < H / 5 + PH)
        d = (H - PH) / 2;
    else
        d = H / 10;
    const int32_t D = PH + d;
    MirrorPiece(frame, TRect{0, PH, W, D}, TRect{0, D, W, 2 * D - PH}, true, false);
    DestRect = SourceRect = TRect{0, 0, W, PH};
}

// Unroll from bottom: the same from the bottom edge, the roll above the uncovered part.
void UnrollFromBottom(FrameContext& frame, TRect& DestRect, TRect& SourceRect)
{
    const int32_t W = frame.G.W, H = frame.G.H, PH = frame.G.PH;
    const int32_t B = H - PH;
    int32_t V;
    if (H < B + H / 5)
        V = B - PH / 2;
    else if (B < H / 5)
        V = B - B / 2;
    else
        V = B - H / 10;
    MirrorPiece(frame, TRect{0, V, W, B}, TRect{0, 2 * V - B, W, V}, true, false);
    DestRect = SourceRect = TRect{0, B, W, H};
}

constexpr auto kTableRules = MakeCopyRules<kRows>();

constexpr auto kRules = [] {
    std::array<EffectRule, kTableRules.size() + 2> rules{};
    size_t n = 0;
    for (const EffectRule& r : kTableRules)
        rules[n++] = r;
    rules[n++] = EffectRule{31, EffectKind::Copy, &UnrollFromTop};
    rules[n++] = EffectRule{32, EffectKind::Copy, &UnrollFromBottom};
    return rules;
}();

}  // namespace

std::span<const EffectRule> VerticalCornerCopyEffects()
{
    return kRules;
}
