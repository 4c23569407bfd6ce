// The bar, criss-cross and uneven shred effects 60..68, 71..79 and 86..109: regions
// made of thin bands of the picture. Bars grow in alternating 5-pixel bands from the
// edges; criss-cross effects unite (or, for 99, intersect) horizontal and vertical bars;
// shreds are overlapping bands whose ends are moved by random offsets drawn afresh for
// every band in every frame.
//
// Every builder has one pass along the rows and one along the columns. The column pass
// is the row pass with the axes exchanged, so each pass is written once, in row terms
// (x along the band, y across the bands), and a BandAxis lays its rectangles.
// A frame collects all its rectangles first and builds the region from them in one pass
// (Region::FromRects): the union does not depend on the order, only the random draws do,
// and those are made in the order the bands are produced.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/random.h"
#include "transitions/band_axis.h"
#include "transitions/bars_shred_regions.h"
#include "transitions/effect_families.h"

namespace {

using Axis = BandAxis;

// One pass of BarsRegion in row terms: L is the length of a band (W for rows), K the
// extent across the bands (H for rows), A the extent of the bars.
void BarsPass(const Axis& axis, int32_t A, int32_t L, int32_t K, int32_t Snap, int32_t kind)
{
    if (kind == 0)
        return;
    // Second phase once the first set of bars has passed its full length: those bands
    // are full and the ones between them grow.
    if (L < A) {
        for (int32_t c = 5; c < K + 5; c += 10) {
            axis.Add(0, c - 5, L, c);
            if (kind == 1 || kind == 4)
                axis.Add(2 * L - A, c, L, c + 5);
            else if (kind == 2 || kind == 5)
                axis.Add(0, c, A - L, c + 5);
        }
        return;
    }
    // First phase: bars within Snap pixels of their full length are drawn full.
    if (L < A + Snap)
        A = L;
    for (int32_t c = 0; c < K + 5; c += 10) {
        switch (kind) {
        case 1:
        case 5: axis.Add(L - A, c, L, c + 5); break;
        case 2:
        case 4: axis.Add(0, c, A, c + 5); break;
        case 3:
            axis.Add(L - A, c, L, c + 5);
            axis.Add(0, c + 5, A, c + 10);
            break;
        default: break;
        }
    }
}

// One pass of ShredRegion in row terms. Bands start every 5 rows and are 5 + K mod 5
// high, so that the last one reaches the far edge. The offsets r1 - r2 (and r3 - r4)
// scatter the band ends by up to a seventh of L; an end that overshoots makes an
// inverted rectangle, which the region normalises by swapping its edges.
void ShredPass(const Axis& axis, int32_t A, int32_t L, int32_t K, int32_t kind)
{
    if (kind == 0)
        return;
    platform::Random& rng = platform::Rng();
    const int32_t J = A < L ? L / 7 : 0;
    const int32_t h = 5 + K % 5;
    for (int32_t c = 0; c < K; c += 5) {
        const int32_t r1 = rng.Next(J);
        const int32_t r2 = rng.Next(J);
        switch (kind) {
        case 1: axis.Add(L - A + r1 - r2, c, L, c + h); break;
        case 2: axis.Add(0, c, A + r1 - r2, c + h); break;
        case 3: {
            const int32_t r3 = rng.Next(J);
            const int32_t r4 = rng.Next(J);
            axis.Add((L - A + r1 - r2) / 2, c, L / 2, c + h);
            axis.Add(L / 2, c, (L + A + r3 - r4) / 2, c + h);
            break;
        }
        case 4: {
            const int32_t r3 = rng.Next(J);
            const int32_t r4 = rng.Next(J);
            axis.Add(L - (A + r1 - r2) / 2, c, L, c + h);
            axis.Add(0, c, (A + r3 - r4) / 2, c + h);
            break;
        }
        default: break;
        }
    }
}

}  // namespace

namespace {

// The rectangles of BarsRegion, row pass first.
std::vector<TRect> BarsRects(int32_t A, int32_t B, int32_t W, int32_t H, int32_t Snap, int32_t RowKind,
                             int32_t ColumnKind)
{
    std::vector<TRect> rects;
    rects.reserve(static_cast<size_t>(W / 5 + H / 5 + 4));
    BarsPass(Axis{false, rects}, A, W, H, Snap, RowKind);
    BarsPass(Axis{true, rects}, B, H, W, Snap, ColumnKind);
    return rects;
}

}  // namespace

Region BarsRegion(int32_t A, int32_t B, int32_t W, int32_t H, int32_t Snap, int32_t RowKind, int32_t ColumnKind)
{
    return Region::FromRects(BarsRects(A, B, W, H, Snap, RowKind, ColumnKind));
}

Region ShredRegion(int32_t A, int32_t B, int32_t W, int32_t H, int32_t RowKind, int32_t ColumnKind)
{
    std::vector<TRect> rects;
    rects.reserve(static_cast<size_t>(2 * (W / 5 + H / 5) + 8));
    ShredPass(Axis{false, rects}, A, W, H, RowKind);
    ShredPass(Axis{true, rects}, B, H, W, ColumnKind);
    return Region::FromRects(rects);
}

namespace {

// How an effect sizes its bars or shreds from the frame: none, the progress-scaled side,
// or twice it (the bars that run through two phases).
enum class Extent : uint8_t { Zero, Progress, Twice };

int32_t ExtentOf(Extent e, int32_t progressSide)
{
    switch (e) {
    case Extent::Zero: return 0;
    case Extent::Progress: return progressSide;
    case Extent::Twice: return 2 * progressSide;
    }
    return 0;
}

struct BarsRow {
    int32_t Number;
    Extent A, B;
    bool Snap;  // snap distance BW, else 0
    int8_t RowKind, ColumnKind;
};

constexpr Extent Z = Extent::Zero, P1 = Extent::Progress, P2 = Extent::Twice;

constexpr BarsRow kBars[] = {
    {60, P2, Z, true, 1, 0},   {61, P2, Z, true, 2, 0},   {62, P2, Z, true, 4, 0},   {63, P2, Z, true, 5, 0},
    {64, P1, Z, false, 3, 0},  {71, Z, P2, true, 0, 1},   {72, Z, P2, true, 0, 2},   {73, Z, P2, true, 0, 4},
    {74, Z, P2, true, 0, 5},   {75, Z, P1, false, 0, 3},
    // Criss-cross: both passes.
    {86, P2, P2, true, 1, 1},  {87, P2, P2, true, 1, 2},  {88, P2, P2, true, 2, 1},  {89, P2, P2, true, 2, 2},
    {90, P2, P2, true, 4, 4},  {91, P2, P2, true, 4, 5},  {92, P2, P2, true, 5, 4},  {93, P2, P2, true, 5, 5},
    {94, P1, P1, true, 1, 3},  {95, P1, P1, true, 2, 3},  {96, P1, P1, true, 3, 1},  {97, P1, P1, true, 3, 2},
    {98, P1, P1, false, 3, 3},
};

struct ShredRow {
    int32_t Number;
    Extent A, B;
    int8_t RowKind, ColumnKind;
};

constexpr ShredRow kShreds[] = {
    {65, P1, Z, 1, 0},   {66, P1, Z, 2, 0},   {67, P1, Z, 3, 0},   {68, P1, Z, 4, 0},   {76, Z, P1, 0, 1},
    {77, Z, P1, 0, 2},   {78, Z, P1, 0, 3},   {79, Z, P1, 0, 4},   {100, P1, P1, 1, 1}, {101, P1, P1, 1, 2},
    {102, P1, P1, 2, 1}, {103, P1, P1, 2, 2}, {104, P1, P1, 1, 3}, {105, P1, P1, 2, 3}, {106, P1, P1, 3, 1},
    {107, P1, P1, 3, 2}, {108, P1, P1, 3, 3}, {109, P1, P1, 4, 4},
};

template <size_t I>
Region BarsRule(const FrameGeometry& g)
{
    const BarsRow& r = kBars[I];
    return BarsRegion(ExtentOf(r.A, g.PW), ExtentOf(r.B, g.PH), g.W, g.H, r.Snap ? g.BW : 0, r.RowKind, r.ColumnKind);
}

template <size_t I>
Region ShredRule(const FrameGeometry& g)
{
    const ShredRow& r = kShreds[I];
    return ShredRegion(ExtentOf(r.A, g.PW), ExtentOf(r.B, g.PH), g.W, g.H, r.RowKind, r.ColumnKind);
}

// Criss Cross reveal from bottom left top right: where the bars from the bottom right
// meet those from the top left. Both sets of bars and their intersection are made in
// one sweep.
Region CrissCrossMeeting(const FrameGeometry& g)
{
    const std::vector<TRect> r1 = BarsRects(2 * g.PW, 2 * g.PH, g.W, g.H, g.BW, 1, 1);
    const std::vector<TRect> r2 = BarsRects(2 * g.PW, 2 * g.PH, g.W, g.H, g.BW, 2, 2);
    return Region::IntersectionOfUnions(r2, r1);
}

template <size_t... B, size_t... S>
constexpr auto MakeRules(std::index_sequence<B...>, std::index_sequence<S...>)
{
    return std::array<EffectRule, sizeof...(B) + sizeof...(S) + 1>{
        EffectRule{kBars[B].Number, EffectKind::Region, nullptr, &BarsRule<B>}...,
        EffectRule{kShreds[S].Number, EffectKind::Region, nullptr, &ShredRule<S>}...,
        EffectRule{99, EffectKind::Region, nullptr, &CrissCrossMeeting}};
}

constexpr auto kRules =
    MakeRules(std::make_index_sequence<std::size(kBars)>(), std::make_index_sequence<std::size(kShreds)>());

}  // namespace

std::span<const EffectRule> BarShredEffects()
{
    return kRules;
}
