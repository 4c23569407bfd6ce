// Fade, pivots, push and squeeze: the effects that change pixels or move the pictures
// instead of revealing the new one through a region.
//
// 118 and 119..122 are pixel rules (transitions/fade_blend.h, transitions/pivot_draw.h);
// 128..135 are procedures in which the new picture pushes the old one out of the frame,
// the old one moving unscaled or squeezed into what is left. Each push is two stretched
// copies: first the old picture within the frame itself (source and destination
// overlap; StretchCopy reads the whole source before writing), then the new picture
// into the part that copy vacated.
#include <array>
#include <numbers>

#include "transitions/copy_table.h"
#include "transitions/effect_families.h"
#include "transitions/fade_blend.h"
#include "transitions/pivot_draw.h"

namespace {

using namespace copytable;

void Fade(FrameContext& frame)
{
    FadeBlend(frame.Screen, frame.Picture, frame.G.P);
}

// The pivot lies just outside one corner; the picture swings in from a quarter turn
// (wholly outside the frame at P = 0) to no turn at all at P = 100. The pivot draws the
// old picture's pixels beside the turned picture itself, when the frame leaves it to.
template <int32_t CornerX, int32_t CornerY>
void Pivot(FrameContext& frame)
{
    const FrameGeometry& g = frame.G;
    const int32_t PX = CornerX == 0 ? -1 : g.W;
    const int32_t PY = CornerY == 0 ? -1 : g.H;
    PivotDraw(frame.Screen, frame.Picture, PX, PY, (100 - g.P) * std::numbers::pi / 200, frame.Old);
}

struct PushRow {
    int32_t Number;
    RectExpr OldSource, OldDest;  // copy 1: the frame into itself
    RectExpr NewSource, NewDest;  // copy 2: the new picture into the frame
};

constexpr PushRow kPushRows[] = {
    {128, {0, 0, W - PW, H}, {PW, 0, W, H}, {W - PW, 0, W, H}, {0, 0, PW, H}},
    {129, {PW, 0, W, H}, {0, 0, W - PW, H}, {0, 0, PW, H}, {W - PW, 0, W, H}},
    {130, Whole, {PW, 0, W, H}, {W - PW, 0, W, H}, {0, 0, PW, H}},
    {131, Whole, {0, 0, W - PW, H}, {0, 0, PW, H}, {W - PW, 0, W, H}},
    {132, {0, 0, W, H - PH}, {0, PH, W, H}, {0, H - PH, W, H}, {0, 0, W, PH}},
    {133, {0, PH, W, H}, {0, 0, W, H - PH}, {0, 0, W, PH}, {0, H - PH, W, H}},
    {134, Whole, {0, PH, W, H}, {0, H - PH, W, H}, {0, 0, W, PH}},
    {135, Whole, {0, 0, W, H - PH}, {0, 0, W, PH}, {0, H - PH, W, H}},
};

template <size_t I>
void Push(Bitmap& Screen, const Bitmap& Picture, TRect& Rect, int32_t Progress, int32_t Step)
{
    const FrameGeometry g = ComputeProgressGeometry(Rect, Progress, Step);
    const PushRow& row = kPushRows[I];
    StretchRect(Screen, row.OldDest.Eval(g), Screen, row.OldSource.Eval(g));
    StretchRect(Screen, row.NewDest.Eval(g), Picture, row.NewSource.Eval(g));
}

template <size_t... I>
constexpr auto MakePushRules(std::index_sequence<I...>)
{
    return std::array<EffectRule, sizeof...(I)>{
        EffectRule{kPushRows[I].Number, EffectKind::Procedure, nullptr, nullptr, nullptr, &Push<I>}...};
}

constexpr auto kPushRules = MakePushRules(std::make_index_sequence<std::size(kPushRows)>());

constexpr auto kRules = [] {
    std::array<EffectRule, 5 + kPushRules.size()> rules{{
        {118, EffectKind::Pixel, nullptr, nullptr, &Fade},
        {119, EffectKind::Pixel, nullptr, nullptr, &Pivot<0, 0>, nullptr, true},
        {120, EffectKind::Pixel, nullptr, nullptr, &Pivot<0, 1>, nullptr, true},
        {121, EffectKind::Pixel, nullptr, nullptr, &Pivot<1, 0>, nullptr, true},
        {122, EffectKind::Pixel, nullptr, nullptr, &Pivot<1, 1>, nullptr, true},
    }};
    size_t n = 5;
    for (const EffectRule& r : kPushRules)
        rules[n++] = r;
    return rules;
}();

}  // namespace

std::span<const EffectRule> FadePivotPushEffects()
{
    return kRules;
}
