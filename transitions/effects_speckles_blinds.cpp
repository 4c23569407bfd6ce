// The speckle, random square, blind and strip effects: 123..127 are region rules (specks
// flickering ahead of a moving edge, squares scattered on a grid), 136..142 and 145..148
// catalogue procedures that build a repeated pattern of rectangles and draw the new
// picture through it.
//
// The patterns step through the picture by a period derived from BW, PW or PH. On small
// pictures or at large steps such a period can be 0 (BW = 0 below 12 pixels at Step 4,
// W div BW = 0 once BW exceeds the side, PW = 0 early on a tiny picture). Such a frame
// shows none of the new picture rather than divide by zero or step in place; the last
// frame of the transition shows it whole as always.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/stretch.h"
#include "platform/random.h"
#include "transitions/band_axis.h"
#include "transitions/effect_families.h"
#include "transitions/speckle_strip_regions.h"

namespace {

// One pass of SpeckleRegion in row terms: L the length of a band, K the extent across
// the bands, A the extent of the solid part. The bands are f high and overlap by half.
//
// Speck i lies i speck sizes ahead of the solid edge: always present for i = 1 (and for
// i = 2 in the near three quarters), with probability 2 / i in the near three quarters,
// 1 / i beyond. The union is collected in fewer, larger rectangles than one per speck:
// the solid parts of all bands, with the specks every band has, are one rectangle (the
// bands leave no gap across), and the specks next to each other in a band are one run.
// The draws are the same, one per speck position, band by band.
void SpecklePass(const BandAxis& axis, int32_t A, int32_t L, int32_t K, int32_t kind)
{
    if (kind == 0)
        return;
    platform::Random& rng = platform::Rng();
    const int32_t Z = A < L ? L / 10 : 0;  // depth of the zone ahead of the edge
    const int32_t f = std::max(Z / 20, 2);  // speck size and band height
    const int32_t n = Z / f;
    const int32_t q = (3 * Z / f) / 4;  // specks in the near three quarters of the zone
    const int32_t always = n == 0 ? 0 : (n >= 2 && q >= 2 ? 2 : 1);
    // Specks hi down to lo, next to each other, as one rectangle.
    auto addRun = [&](int32_t c, int32_t hi, int32_t lo) {
        if (kind == 1)
            axis.Add(L - A - f * hi, c, L - A - f * lo + f, c + f);
        else
            axis.Add(A + f * lo - f, c, A + f * hi, c + f);
    };
    int32_t last = -1;
    for (int32_t c = 0; c < K; c += f / 2) {
        last = c;
        int32_t hi = 0, lo = 0;
        for (int32_t i = n; i >= 1; --i) {
            const int32_t r = rng.Next(i);
            if ((i <= q ? r <= 1 : r == 0) && i > always) {
                hi = hi ? hi : i;
                lo = i;
            } else if (hi) {
                addRun(c, hi, lo);
                hi = 0;
            }
        }
        if (hi)
            addRun(c, hi, lo);
    }
    if (last < 0)
        return;
    if (kind == 1)
        axis.Add(L - A - f * always, 0, L, last + f);
    else
        axis.Add(0, 0, A + f * always, last + f);
}

bool Passes(const TRect& r, StripTest test, int32_t limit)
{
    switch (test) {
    case StripTest::LeftBelow: return r.Left < limit;
    case StripTest::TopBelow: return r.Top < limit;
    case StripTest::RightNotNegative: return r.Right >= 0;
    case StripTest::BottomNotNegative: return r.Bottom >= 0;
    }
    return false;
}

// Whether the shift moves the rectangles toward failing the test.
bool Advances(int32_t dx, int32_t dy, StripTest test)
{
    switch (test) {
    case StripTest::LeftBelow: return dx > 0;
    case StripTest::TopBelow: return dy > 0;
    case StripTest::RightNotNegative: return dx < 0;
    case StripTest::BottomNotNegative: return dy < 0;
    }
    return false;
}

void AddStrips(std::vector<TRect>& rects, TRect r, int32_t dx, int32_t dy, StripTest test, int32_t limit)
{
    if (!Advances(dx, dy, test)) {
        if (Passes(r, test, limit))
            rects.push_back(r);
        return;
    }
    for (; Passes(r, test, limit); r.Left += dx, r.Right += dx, r.Top += dy, r.Bottom += dy)
        rects.push_back(r);
}

}  // namespace

Region SpeckleRegion(int32_t A, int32_t B, int32_t W, int32_t H, int32_t RowKind, int32_t ColumnKind)
{
    std::vector<TRect> rects;
    SpecklePass(BandAxis{false, rects}, A, W, H, RowKind);
    SpecklePass(BandAxis{true, rects}, B, H, W, ColumnKind);
    return Region::FromRects(rects);
}

Region RandomSquaresRegion(int32_t W, int32_t H, int32_t P)
{
    platform::Random& rng = platform::Rng();
    int32_t d = P / 10 + std::min(W, H) / 50;
    if (d <= 0)
        d = 1;
    std::vector<TRect> rects;
    for (int32_t x = 0; x < W; x += d)
        for (int32_t y = 0; y < H; y += d)
            if (rng.Next(100) < P)
                rects.push_back(TRect{x - d, y - d, x + d, y + d});
    return Region::FromRects(rects);
}

Region StripRegion(const TRect& Start, int32_t DX, int32_t DY, StripTest Test, int32_t Limit)
{
    std::vector<TRect> rects;
    AddStrips(rects, Start, DX, DY, Test, Limit);
    return Region::FromRects(rects);
}

namespace {

// The speckle effects 123..126.
struct SpeckleRow {
    int32_t Number;
    int8_t RowKind, ColumnKind;
};

constexpr SpeckleRow kSpeckles[] = {{123, 1, 0}, {124, 2, 0}, {125, 0, 1}, {126, 0, 2}};

template <size_t I>
Region SpeckleRule(const FrameGeometry& g)
{
    return SpeckleRegion(g.PW, g.PH, g.W, g.H, kSpeckles[I].RowKind, kSpeckles[I].ColumnKind);
}

Region RandomSquaresRule(const FrameGeometry& g)
{
    return RandomSquaresRegion(g.W, g.H, g.P);
}

// The strip patterns of the blind procedures. Each repeats along one axis with a period:
// a blind opens each period of L div BW from its start to P percent; an uneven blind does
// the same with the period PW (PH), forward from the start of the axis or backward from
// its end; bands of 2D = (N P) div 100 are centred in each period N = L div BW.
enum class Pattern : uint8_t { None, Blind, UnevenForward, UnevenBackward, Bands };

struct StripPattern {
    Pattern Kind = Pattern::None;
    bool AlongY = false;  // the period repeats down the picture (horizontal strips)
};

struct StripRow {
    int32_t Number;
    std::array<StripPattern, 2> Patterns;
};

constexpr StripPattern Along(Pattern kind, char axis) { return StripPattern{kind, axis == 'y'}; }

constexpr StripRow kStrips[] = {
    {136, {Along(Pattern::Blind, 'x')}},
    {137, {Along(Pattern::Blind, 'y')}},
    {138, {Along(Pattern::UnevenForward, 'x')}},
    {139, {Along(Pattern::UnevenBackward, 'x')}},
    {140, {Along(Pattern::UnevenForward, 'y')}},
    {141, {Along(Pattern::UnevenBackward, 'y')}},
    {145, {Along(Pattern::Bands, 'y'), Along(Pattern::UnevenForward, 'x')}},
    {146, {Along(Pattern::Bands, 'y'), Along(Pattern::UnevenBackward, 'x')}},
    {147, {Along(Pattern::Bands, 'x'), Along(Pattern::UnevenForward, 'y')}},
    {148, {Along(Pattern::Bands, 'x'), Along(Pattern::UnevenBackward, 'y')}},
};

// Adds the strips of one pattern; false when its period is 0, so that the frame shows
// nothing.
bool AddPattern(std::vector<TRect>& rects, const StripPattern& pattern, const FrameGeometry& g)
{
    if (pattern.Kind == Pattern::None)
        return true;
    const BandAxis axis{pattern.AlongY, rects};
    // In row terms: the period repeats along a (length L, progress side PL) and the
    // strips span the other side K.
    const int32_t L = pattern.AlongY ? g.H : g.W;
    const int32_t K = pattern.AlongY ? g.W : g.H;
    const int32_t PL = pattern.AlongY ? g.PH : g.PW;
    const StripTest forward = pattern.AlongY ? StripTest::TopBelow : StripTest::LeftBelow;
    const StripTest backward = pattern.AlongY ? StripTest::BottomNotNegative : StripTest::RightNotNegative;
    const int32_t N = pattern.Kind == Pattern::UnevenForward || pattern.Kind == Pattern::UnevenBackward
                          ? PL
                          : (g.BW >= 1 ? L / g.BW : 0);
    if (N < 1)
        return false;

    int32_t a0 = 0, a1 = 0, shift = N;
    StripTest test = forward;
    int32_t limit = L;
    switch (pattern.Kind) {
    case Pattern::Blind:
    case Pattern::UnevenForward: a1 = g.P * N / 100; break;
    case Pattern::UnevenBackward:
        a0 = L - g.P * N / 100, a1 = L, shift = -N, test = backward, limit = 0;
        break;
    case Pattern::Bands: {
        const int32_t D = N * g.P / 200;
        a0 = N / 2 - D, a1 = N / 2 + D;
        break;
    }
    case Pattern::None: break;
    }
    AddStrips(rects, axis.Lay(a0, 0, a1, K), pattern.AlongY ? 0 : shift, pattern.AlongY ? shift : 0, test, limit);
    return true;
}

template <size_t I>
void StripProc(Bitmap& Screen, const Bitmap& Picture, TRect& Rect, int32_t Progress, int32_t Step)
{
    const FrameGeometry g = ComputeProgressGeometry(Rect, Progress, Step);
    std::vector<TRect> rects;
    for (const StripPattern& pattern : kStrips[I].Patterns)
        if (!AddPattern(rects, pattern, g))
            return;
    DrawThroughRegion(Screen, 0, 0, Picture, Region::FromRects(rects));
}

// Rectangular shred: (M + 1) x (M + 1) rectangles centred on a grid that includes the
// picture's edges and corners, growing from points until they meet at P = 100.
void RectangularShred(Bitmap& Screen, const Bitmap& Picture, TRect& Rect, int32_t Progress, int32_t Step)
{
    const FrameGeometry g = ComputeProgressGeometry(Rect, Progress, Step);
    if (g.BW < 1)
        return;
    const int32_t HX = g.PW / g.BW, HY = g.PH / g.BW;
    const int32_t M = g.BW > 1 ? g.BW / 2 : g.BW;
    const int32_t CW = g.W / M, CH = g.H / M;
    if (HX == 0 || HY == 0)
        return;  // every rectangle is empty
    std::vector<TRect> rects;
    rects.reserve(static_cast<size_t>(M + 1) * static_cast<size_t>(M + 1));
    for (int32_t row = M; row >= 0; --row)
        for (int32_t column = M; column >= 0; --column)
            rects.push_back(TRect{column * CW - HX, row * CH - HY, column * CW + HX, row * CH + HY});
    DrawThroughRegion(Screen, 0, 0, Picture, Region::FromRects(rects));
}

template <size_t... S, size_t... B>
constexpr auto MakeRules(std::index_sequence<S...>, std::index_sequence<B...>)
{
    return std::array<EffectRule, sizeof...(S) + sizeof...(B) + 2>{
        EffectRule{kSpeckles[S].Number, EffectKind::Region, nullptr, &SpeckleRule<S>}...,
        EffectRule{127, EffectKind::Region, nullptr, &RandomSquaresRule},
        EffectRule{kStrips[B].Number, EffectKind::Procedure, nullptr, nullptr, nullptr, &StripProc<B>}...,
        EffectRule{142, EffectKind::Procedure, nullptr, nullptr, nullptr, &RectangularShred}};
}

constexpr auto kRules =
    MakeRules(std::make_index_sequence<std::size(kSpeckles)>(), std::make_index_sequence<std::size(kStrips)>());

}  // namespace

std::span<const EffectRule> SpeckleBlindEffects()
{
    return kRules;
}
