// Curved, diagonal, sweeping and rotating regions: the new picture shows through one or
// a few geometric shapes.
//
// - 58, 59, 69, 70, 80..85: one rounded rectangle whose corner ellipse is so large that
//   its edge reads as a curved front (85 shows the picture outside the shape);
// - 110..117: triangles cutting off corners, turning about corners, fanning out from
//   the centre, or a 10 x 10 grid of small ones;
// - 143, 144: a fan swept about the centre, one point on the circle per percent;
// - 149, 150: a rectangle and a four-pointed star that grow while they make one turn.
//
// The shapes are the platform's: rounded rectangles one pixel short on the right and the
// bottom, polygons filled by the pixels' top-left corners. Every variation is a row of
// a table whose corners are expressions in the frame geometry (copy_table.h), so that
// the rows read like the list of effects they implement.
#include "transitions/triangle_fan_rotate.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "graphics/muldiv.h"
#include "graphics/stretch.h"
#include "transitions/copy_table.h"
#include "transitions/effect_families.h"

namespace {

using namespace copytable;

// The centre of the picture and the half sides of the progress rectangle.
constexpr Expr CX = Div(W, 2);
constexpr Expr CY = Div(H, 2);
constexpr Expr HX = Div(PW, 2);
constexpr Expr HY = Div(PH, 2);

struct PointExpr {
    Expr X, Y;
    constexpr TPoint Eval(const FrameGeometry& g) const { return TPoint{X.Eval(g), Y.Eval(g)}; }
};

// Rounded fronts: RR(rect, ew, eh); Outside shows the picture outside the shape
// (the shape XOR the whole picture).
struct RoundedRow {
    int32_t Number;
    RectExpr Rect;
    Expr EllipseWidth, EllipseHeight;
    bool Outside = false;
};

constexpr RoundedRow kRounded[] = {
    {58, {-2 * W, -5, 2 * PW, H + 5}, 2 * W, 2 * W},
    {59, {W - 2 * PW, -5, 3 * W, H + 5}, 2 * W, 2 * W},
    {69, {-5, -2 * H, W + 5, 2 * PH}, 2 * H, 2 * H},
    {70, {-5, H - 2 * PH, W + 5, 3 * H}, 2 * H, 2 * H},
    {80, {-2 * W, -2 * H, 2 * PW, 2 * PH}, 2 * W, 2 * H},
    {81, {W - 2 * PW, -2 * H, 3 * W, 2 * PH}, 2 * W, 2 * H},
    {82, {-2 * W, H - 2 * PH, 2 * PW, 3 * H}, 2 * W, 2 * H},
    // The bottom-right corner is rounded by a circle of radius H, not the ellipse of the
    // other three corners: a different front on pictures that are not square.
    {83, {W - 2 * PW, H - 2 * PH, 3 * W, 3 * H}, 2 * H, 2 * H},
    {84, {CX - PW, CY - PH, CX + PW, CY + PH}, Div(9 * PW, 5), Div(9 * PH, 5)},
    {85, {PW - CX, PH - CY, Div(3 * W, 2) - PW, Div(3 * H, 2) - PH}, Div(9 * W - 9 * PW, 5), Div(9 * H - 9 * PH, 5),
     true},
};

template <size_t I>
Region RoundedFront(const FrameGeometry& g)
{
    const RoundedRow& row = kRounded[I];
    const TRect r = row.Rect.Eval(g);
    Region shape = Region::RoundRect(r.Left, r.Top, r.Right, r.Bottom, row.EllipseWidth.Eval(g), row.EllipseHeight.Eval(g));
    if (row.Outside)
        return shape.Xor(Region::FromRect(TRect{0, 0, g.W, g.H}));
    return shape;
}

// Triangles, combined by union in the order listed.
struct TriangleRow {
    static constexpr size_t kMaxTriangles = 4;
    int32_t Number;
    std::array<std::array<PointExpr, 3>, kMaxTriangles> Triangles{};
    size_t Count = 0;

    constexpr TriangleRow(int32_t number, std::initializer_list<std::array<PointExpr, 3>> triangles) : Number(number)
    {
        for (const auto& t : triangles)
            Triangles[Count++] = t;
    }
};

constexpr PointExpr Centre{CX, CY};

constexpr TriangleRow kTriangles[] = {
    {110, {{{{0, 0}, {2 * PW, 0}, {0, 2 * PH}}}}},
    {111, {{{{W, 0}, {W - 2 * PW, 0}, {W, 2 * PH}}}}},
    {112, {{{{0, H}, {2 * PW, H}, {0, H - 2 * PH}}}}},
    {113, {{{{W, H}, {W - 2 * PW, H}, {W, H - 2 * PH}}}}},
    // Edges turning about the top-left and bottom-right corners toward the diagonal.
    {114, {{{{0, H}, {0, 0}, {PW, H}}}, {{{W, H}, {W, 0}, {W - PW, 0}}}}},
    {115, {{{{W, 0}, {0, 0}, {W, PH}}}, {{{W, H}, {0, H}, {0, H - PH}}}}},
    // Four triangles fanning out from the centre, each sweeping along one edge.
    {116,
     {{{Centre, {0, H}, {0, H - PH}}},
      {{{0, 0}, {PW, 0}, Centre}},
      {{{W - PW, H}, Centre, {W, H}}},
      {{Centre, {W, 0}, {W, PH}}}}},
};

// A union of finished regions in one pass: their boxes are collected and merged at once.
Region UnionOf(std::span<const Region> parts)
{
    if (parts.size() == 1)
        return parts[0];
    std::vector<TRect> boxes;
    for (const Region& r : parts)
        boxes.insert(boxes.end(), r.Boxes().begin(), r.Boxes().end());
    return Region::FromRects(boxes);
}

template <size_t I>
Region Triangles(const FrameGeometry& g)
{
    const TriangleRow& row = kTriangles[I];
    std::array<Region, TriangleRow::kMaxTriangles> parts;
    for (size_t k = 0; k < row.Count; ++k) {
        const auto& t = row.Triangles[k];
        parts[k] = TriangleRegion(t[0].Eval(g), t[1].Eval(g), t[2].Eval(g));
    }
    return UnionOf(std::span<const Region>(parts.data(), row.Count));
}

// Effect 117, "Triangular shred to top left": every cell of a 10 x 10 grid holds a right
// triangle in its top-left corner whose legs grow to twice the cell size. All hundred
// are the same triangle moved by whole pixels, so it is built once and its boxes are
// placed in every cell before one merge.
Region TriangularShred(const FrameGeometry& g)
{
    const int32_t t = g.PW / 5;
    const int32_t th = MulDiv(t, g.H, g.W);
    const Region base = TriangleRegion(TPoint{0, 0}, TPoint{t, 0}, TPoint{0, th});
    if (base.IsEmpty())
        return base;
    std::vector<TRect> boxes;
    boxes.reserve(100 * base.Boxes().size());
    for (int32_t row = 0; row <= 9; ++row) {
        const int32_t y0 = static_cast<int32_t>(int64_t{g.H} * row / 10);
        for (int32_t column = 0; column <= 9; ++column) {
            const int32_t x0 = static_cast<int32_t>(int64_t{g.W} * column / 10);
            for (const TRect& b : base.Boxes())
                boxes.push_back(TRect{b.Left + x0, b.Top + y0, b.Right + x0, b.Bottom + y0});
        }
    }
    return Region::FromRects(boxes);
}

// The procedures select their region as the clip, draw the new picture through it and
// leave no clip behind: here that is one drawing through the region.
void ApplyRegion(Bitmap& Screen, const Bitmap& Picture, const Region& region)
{
    DrawThroughRegion(Screen, 0, 0, Picture, region);
}

// The smallest integer not less than the square root of n (n >= 0).
int32_t CeilSqrt(int64_t n)
{
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n)
        --r;
    while (r * r < n)
        ++r;
    return static_cast<int32_t>(r);
}

// Sweeps: a fan from twelve o'clock with one point on the circle per percent, turning
// clockwise (+1) or anticlockwise (-1).
struct SweepRow {
    int32_t Number;
    int32_t Turn;
};

constexpr SweepRow kSweeps[] = {{143, +1}, {144, -1}};

template <size_t I>
void Sweep(Bitmap& Screen, const Bitmap& Picture, TRect& Rect, int32_t Progress, int32_t Step)
{
    const FrameGeometry g = ComputeProgressGeometry(Rect, Progress, Step);
    const int32_t cx = g.W / 2, cy = g.H / 2;
    // The distance to the corners, rounded up, so that the fan reaches the edges.
    const int32_t radius = CeilSqrt(int64_t{cx} * cx + int64_t{cy} * cy);
    constexpr double kStart = -std::numbers::pi / 2;
    const double end = kStart + kSweeps[I].Turn * (g.P * std::numbers::pi / 50);
    ApplyRegion(Screen, Picture, FanRegion(cx, cy, radius, g.P, kStart, end));
}

// Shapes that grow with the progress and make one clockwise turn over the transition.
struct TurningRow {
    static constexpr size_t kMaxPoints = 8;
    int32_t Number;
    std::array<PointExpr, kMaxPoints> Points{};
    size_t Count = 0;

    constexpr TurningRow(int32_t number, std::initializer_list<PointExpr> points) : Number(number)
    {
        for (const PointExpr& p : points)
            Points[Count++] = p;
    }
};

constexpr TurningRow kTurning[] = {
    // The centred PW x PH rectangle.
    {149, {{CX - HX, CY - HY}, {CX + HX, CY - HY}, {CX + HX, CY + HY}, {CX - HX, CY + HY}}},
    // A four-pointed star: tips at twice PW and PH from the centre, inner corners at the
    // corners of the PW x PH rectangle.
    {150,
     {{CX - 2 * PW, CY},
      {CX - HX, CY - HY},
      {CX, CY - 2 * PH},
      {CX + HX, CY - HY},
      {CX + 2 * PW, CY},
      {CX + HX, CY + HY},
      {CX, CY + 2 * PH},
      {CX - HX, CY + HY}}},
};

template <size_t I>
void Turning(Bitmap& Screen, const Bitmap& Picture, TRect& Rect, int32_t Progress, int32_t Step)
{
    const FrameGeometry g = ComputeProgressGeometry(Rect, Progress, Step);
    const TurningRow& row = kTurning[I];
    std::array<TPoint, TurningRow::kMaxPoints> points;
    for (size_t k = 0; k < row.Count; ++k)
        points[k] = row.Points[k].Eval(g);
    const std::span<TPoint> shape(points.data(), row.Count);
    RotatePoints(shape, CX.Eval(g), CY.Eval(g), g.P * std::numbers::pi / 50);
    ApplyRegion(Screen, Picture, Region::Polygon(shape));
}

template <size_t... I>
constexpr auto RoundedRules(std::index_sequence<I...>)
{
    return std::array{EffectRule{kRounded[I].Number, EffectKind::Region, nullptr, &RoundedFront<I>}...};
}
template <size_t... I>
constexpr auto TriangleRules(std::index_sequence<I...>)
{
    return std::array{EffectRule{kTriangles[I].Number, EffectKind::Region, nullptr, &Triangles<I>}...};
}
template <size_t... I>
constexpr auto SweepRules(std::index_sequence<I...>)
{
    return std::array{EffectRule{kSweeps[I].Number, EffectKind::Procedure, nullptr, nullptr, nullptr, &Sweep<I>}...};
}
template <size_t... I>
constexpr auto TurningRules(std::index_sequence<I...>)
{
    return std::array{
        EffectRule{kTurning[I].Number, EffectKind::Procedure, nullptr, nullptr, nullptr, &Turning<I>}...};
}

template <typename T, size_t... N>
constexpr auto Join(const std::array<T, N>&... parts)
{
    std::array<T, (N + ...)> all{};
    size_t n = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + n), n += parts.size()), ...);
    return all;
}

constexpr auto kRules =
    Join(RoundedRules(std::make_index_sequence<std::size(kRounded)>()),
         TriangleRules(std::make_index_sequence<std::size(kTriangles)>()),
         std::array{EffectRule{117, EffectKind::Region, nullptr, &TriangularShred}},
         SweepRules(std::make_index_sequence<std::size(kSweeps)>()),
         TurningRules(std::make_index_sequence<std::size(kTurning)>()));

}  // namespace

Region TriangleRegion(TPoint p1, TPoint p2, TPoint p3)
{
    const TPoint points[] = {p1, p2, p3};
    return Region::Polygon(points);
}

Region FanRegion(int32_t CX, int32_t CY, int32_t Radius, int32_t Count, double StartAngle, double EndAngle)
{
    if (Count < 2)  // the centre and at most one point: no area, and no step to divide by
        return Region();
    std::vector<TPoint> points(static_cast<size_t>(Count) + 1);
    points[0] = TPoint{CX, CY};
    const double step = (EndAngle - StartAngle) / Count;
    double angle = StartAngle;
    for (int32_t k = 1; k <= Count; ++k) {
        points[k] = TPoint{CX + static_cast<int32_t>(std::nearbyint(Radius * std::cos(angle))),
                           CY + static_cast<int32_t>(std::nearbyint(Radius * std::sin(angle)))};
        angle += step;
    }
    return Region::Polygon(points);
}

void RotatePoints(std::span<TPoint> Points, int32_t CX, int32_t CY, double Angle)
{
    const double S = std::sin(Angle), C = std::cos(Angle);
    for (TPoint& p : Points) {
        const double dx = p.X - CX, dy = p.Y - CY;
        p.X = CX + static_cast<int32_t>(std::nearbyint(dx * C - dy * S));
        p.Y = CY + static_cast<int32_t>(std::nearbyint(dx * S + dy * C));
    }
}

std::span<const EffectRule> CurvedDiagonalEffects()
{
    return kRules;
}
