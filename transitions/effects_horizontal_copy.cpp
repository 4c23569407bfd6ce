// The horizontal copy effects 1..17: the new picture grows, slides, is uncovered or
// unrolled along the x axis. All of them but the two unroll effects are plain tables of
// rectangles; the unrolls compute the width of their rolled edge.
#include <array>

#include "transitions/copy_table.h"
#include "transitions/effect_families.h"

namespace {

using namespace copytable;

constexpr CopyRow kRows[] = {
    {1, {Stretch({W - PW, 0, W, H})}},
    {2, {Stretch({0, 0, PW, H})}},
    {3, {Stretch({W - PW, 0, 2 * W - PW, H})}},
    {4, {Stretch({PW - W, 0, PW, H})}},
    {5, {Same({0, 0, PW, H})}},
    {6, {Same({W - PW, 0, W, H})}},
    {7, {From({0, 0, 2 * W - PW, H}, {0, 0, PW, H})}},
    {8, {From({PW - W, 0, W, H}, {W - PW, 0, W, H})}},
    {9, {From({PW - W, 0, 2 * W - PW, H}, {Div(W - PW, 2), 0, Div(W + PW, 2), H})}},
    {10, {Stretch({Div(W - PW, 2), 0, Div(W + PW, 2), H})}},
    {11, {Same({Div(W - PW, 2), 0, Div(W + PW, 2), H})}},
    {12, {Same({0, 0, Div(PW, 2) + 1, H}), Same({W - Div(PW, 2) - 1, 0, W, H})}},
    {13, {From({0, 0, Div(PW, 2) + 1, H}, {0, 0, Div(W, 2) + 1, H}),
          From({W - Div(PW, 2) - 1, 0, W, H}, {Div(W, 2), 0, W, H})}},
    // The build-ups stretch a strip of W div 20 columns beyond the uncovered part over
    // the rest; near the end that strip reaches past the picture's edge, and the copy
    // then leaves the columns without a source as they were.
    {16, {Same({0, 0, PW, H}), From({PW, 0, W, H}, {PW, 0, PW + Div(W, 20), H})}},
    {17, {Same({W - PW, 0, W, H}), From({0, 0, W - PW, H}, {W - PW - Div(W, 20), 0, W - PW, H})}},
};

// Unroll from left: the uncovered part, with a roll beside it showing the next columns
// mirrored. The roll grows while the uncovered part is under a fifth of the width,
// stays a tenth of it in the middle and shrinks to nothing over the last fifth.
void UnrollFromLeft(FrameContext& frame, TRect& DestRect, TRect& SourceRect)
{
    const int32_t W = frame.G.W, H = frame.G.H, PW = frame.G.PW;
    int32_t d;
    if (PW < W / 5)
        d = PW / 2;
    else if (W < PW + W / 5)
        d = (W - PW) / 2;
    else
        d = W / 10;
    const int32_t U = PW + d;
    MirrorPiece(frame, TRect{PW, 0, U, H}, TRect{U, 0, 2 * U - PW, H}, false, true);
    DestRect = SourceRect = TRect{0, 0, PW, H};
}

// Unroll from right: the same from the right edge, the roll to the left of the
// uncovered part.
void UnrollFromRight(FrameContext& frame, TRect& DestRect, TRect& SourceRect)
{
    const int32_t W = frame.G.W, H = frame.G.H, PW = frame.G.PW;
    const int32_t A = W - PW;
    int32_t V;
    if (W < A + W / 5)
        V = A - PW / 2;
    else if (A < W / 5)
        V = A - A / 2;
    else
        V = A - W / 10;
    MirrorPiece(frame, TRect{V, 0, A, H}, TRect{2 * V - A, 0, V, H}, false, true);
    DestRect = SourceRect = TRect{A, 0, W, H};
}

constexpr auto kTableRules = MakeCopyRules<kRows>();

constexpr auto kRules = [] {
    std::array<EffectRule, kTableRules.size() + 2> rules{};
    size_t n = 0;
    for (const EffectRule& r : kTableRules) {
        if (r.Number == 16) {
            rules[n++] = EffectRule{14, EffectKind::Copy, &UnrollFromLeft};
            rules[n++] = EffectRule{15, EffectKind::Copy, &UnrollFromRight};
        }
        rules[n++] = r;
    }
    return rules;
}();

}  // namespace

std::span<const EffectRule> HorizontalCopyEffects()
{
    return kRules;
}
