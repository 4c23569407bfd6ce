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

using Triangle = std::array<TPoint, 3>;

// The union of triangles, built as one winding polygon: each triangle is walked as a
// closed loop, all turning the same way, and the loops are joined by bridges walked
// once forward and once back. A bridge's two walks cross every row at the same x in
// opposite directions and cancel, and the loops' windings add up without cancelling, so
// the winding is non-zero exactly on the pixels of some triangle. One polygon fill costs
// far less than merging the boxes of a hundred triangles.
Region UnionOfTriangles(std::span<const Triangle> triangles)
{
    if (triangles.size() == 1)
        return TriangleRegion(triangles[0][0], triangles[0][1], triangles[0][2]);
    std::vector<TPoint> path;
    path.reserve(5 * triangles.size());
    for (Triangle t : triangles) {
        const int64_t turn = int64_t{t[1].X - t[0].X} * (t[2].Y - t[0].Y) - int64_t{t[1].Y - t[0].Y} * (t[2].X - t[0].X);
        if (turn < 0)
            std::swap(t[1], t[2]);
        path.insert(path.end(), {t[0], t[1], t[2], t[0]});
    }
    // Back along the bridges; the polygon's closing edge walks the first one.
    for (size_t k = triangles.size() - 1; k > 1; --k)
        path.push_back(triangles[k - 1][0]);
    return Region::Polygon(path);
}

template <size_t I>
Region Triangles(const FrameGeometry& g)
{
    const TriangleRow& row = kTriangles[I];
    std::array<Triangle, TriangleRow::kMaxTriangles> shapes;
    for (size_t k = 0; k < row.Count; ++k)
        for (size_t v = 0; v < 3; ++v)
            shapes[k][v] = row.Triangles[k][v].Eval(g);
    return UnionOfTriangles(std::span<const Triangle>(shapes.data(), row.Count));
}

// Effect 117, "Triangular shred to top left": every cell of a 10 x 10 grid holds a right
// triangle in its top-left corner whose legs grow to twice the cell size.
//
// Built from one row of cells: the ten triangles of the top row as one polygon. Every
// other row of cells holds the same ten triangles moved down by whole pixels. Where a
// triangle reaches into the row of cells below, the triangle starting there is wider on
// every row it shares (both start at the same x and narrow downward), so each row of
// cells only needs its own rows of its triangles, and the rows stack without a merge.
// The last row of cells keeps all its rows, below the picture too, as the union does.
Region TriangularShred(const FrameGeometry& g)
{
    const int32_t t = g.PW / 5;
    const int32_t th = MulDiv(t, g.H, g.W);
    std::array<Triangle, 10> rowOfCells;
    for (int32_t column = 0; column <= 9; ++column) {
        const int32_t x0 = static_cast<int32_t>(int64_t{g.W} * column / 10);
        rowOfCells[column] = Triangle{TPoint{x0, 0}, TPoint{x0 + t, 0}, TPoint{x0, th}};
    }
    const Region top = UnionOfTriangles(rowOfCells);
    if (top.IsEmpty())
        return top;
    // Rows of cells are H div 10 or one more pixels high: two cut versions serve all.
    const TRect bounds = top.Bounds();
    const int32_t shortRow = g.H / 10;
    const Region cut[2] = {top.Intersect(Region::FromRect(TRect{bounds.Left, 0, bounds.Right, shortRow})),
                           top.Intersect(Region::FromRect(TRect{bounds.Left, 0, bounds.Right, shortRow + 1}))};
    std::array<Region, 10> rows;
    for (int32_t row = 0; row <= 9; ++row) {
        const int32_t y0 = static_cast<int32_t>(int64_t{g.H} * row / 10);
        const int32_t y1 = static_cast<int32_t>(int64_t{g.H} * (row + 1) / 10);
        rows[row] = row < 9 ? cut[y1 - y0 - shortRow] : top;
        rows[row].Offset(0, y0);
    }
    // Stacked unions, pairwise, so that no band is copied more than four times.
    for (size_t width = 1; width < rows.size(); width *= 2)
        for (size_t k = 0; k + width < rows.size(); k += 2 * width)
            rows[k] = rows[k].Union(rows[k + width]);
    return rows[0];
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
