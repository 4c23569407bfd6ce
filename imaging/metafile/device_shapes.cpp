// Lines, polygons, rectangles, ellipses, arcs, curves and paths, rasterised through
// regions without anti-aliasing.
//
// A closed shape given by a box (rectangle, rounded rectangle, ellipse) covers the box's
// pixels with its right column and bottom row left out, as the platform draws it: with a
// pen of width w the outline is a band w pixels wide centred on that boundary and the brush
// fills what lies inside the band; without a pen the brush covers one pixel less on the right
// and at the bottom. Shapes bounded by points (polygons, chords, pies, paths) are filled by
// the pixel's top-left corner rule of graphics/ and then outlined.
//
// One-pixel pens step from pixel to pixel and leave out each line's last pixel; wider pens
// draw filled outlines with round ends and joins.
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "graphics/draw.h"
#include "imaging/metafile/device.h"

namespace imaging::metafile {

namespace {

// Dash patterns of one-pixel styled pens, in pixels: on, off, on, off...
struct DashPattern {
    int32_t lengths[6];
    int32_t count;
};
constexpr DashPattern kDashes[] = {
    {{18, 6}, 2},               // dash
    {{3, 3}, 2},                // dot
    {{9, 6, 3, 6}, 4},          // dash dot
    {{9, 3, 3, 3, 3, 3}, 6},    // dash dot dot
};

// The shape a box stands for: its corner ellipse's size, or the whole box for an ellipse.
struct Corner {
    bool Ellipse = false;
    TPoint Size;  // of the rounded corner, in pixels; {0, 0} is a sharp corner
};

TRect Inflate(const TRect& r, int32_t before, int32_t after)
{
    return TRect{r.Left - before, r.Top - before, r.Right + after, r.Bottom + after};
}

// Eight by eight hatches, set where the line runs.
bool Hatched(uint32_t hatch, int32_t x, int32_t y)
{
    const int32_t u = x & 7, v = y & 7;
    switch (hatch) {
    case 0: return v == 7;                                         // horizontal
    case 1: return u == 7;                                         // vertical
    case 2: return u == v;                                         // \ forward diagonal
    case 3: return u + v == 7;                                     // / backward diagonal
    case 4: return u == 7 || v == 7;                               // cross
    case 5: return u == v || u + v == 7;                           // diagonal cross
    default: return false;
    }
}

}  // namespace

// --- regions and paint ---------------------------------------------------------------------

Region Device::PolygonRegion(std::span<const TPoint> points, std::span<const int32_t> counts, PolyFill fill)
{
    // The work is one crossing for every row an edge spans on the picture.
    int64_t crossings = static_cast<int64_t>(points.size());
    size_t first = 0;
    for (const int32_t n : counts) {
        const size_t take = std::min(static_cast<size_t>(std::max(n, 0)), points.size() - first);
        for (size_t k = 0; k < take; ++k) {
            const TPoint p = points[first + k], q = points[first + (k + 1) % take];
            crossings += std::max<int64_t>(0, int64_t{std::min(std::max(p.Y, q.Y), Height())} - std::max(std::min(p.Y, q.Y), 0));
        }
        first += take;
    }
    // Each row sorts its crossings: a log factor on top.
    Charge(crossings * (1 + std::bit_width(points.size()) / 2));
    return Region::PolyPolygon(points, counts, fill, 0, Height());
}

Region Device::ShapeRegion(const TRect& box, TPoint corner)
{
    if (box.Left >= box.Right || box.Top >= box.Bottom)
        return Region{};
    if (corner.X <= 1 || corner.Y <= 1)
        return Region::FromRect(box);
    // The rounded rectangle of graphics/ stops one pixel short of its right and bottom
    // corners, so it is asked for one pixel more.
    const int64_t rows = int64_t{box.Bottom} - box.Top, columns = int64_t{box.Right} - box.Left;
    const int64_t far = 4 * (int64_t{Width()} + Height()) + 4096;
    if (rows > far || columns > far) {
        // Far larger than the picture (either way: a wide corner is as costly as a tall
        // one): only the rows on the picture, each from the corner ellipse's equation at
        // the row's middle.
        const double rx = std::min(corner.X, RectWidth(box)) / 2.0, ry = std::min(corner.Y, RectHeight(box)) / 2.0;
        const double upper = box.Top + ry, lower = box.Bottom - ry;
        std::vector<TRect> spans;
        for (int32_t y = std::max(box.Top, 0); y < std::min(box.Bottom, Height()); ++y) {
            const double mid = y + 0.5;
            const double d = mid < upper ? (upper - mid) / ry : mid > lower ? (mid - lower) / ry : 0;
            if (d >= 1)
                continue;
            const double inset = rx * (1 - std::sqrt(1 - d * d));
            const double left = std::max(box.Left + inset, -1.0), right = std::min(box.Right - inset, Width() + 1.0);
            if (left < right)
                spans.push_back(TRect{static_cast<int32_t>(std::lround(left)), y, static_cast<int32_t>(std::lround(right)), y + 1});
        }
        Charge(static_cast<int64_t>(spans.size()));
        return Region::FromRects(spans);
    }
    Charge(rows);
    return Region::RoundRect(box.Left, box.Top, box.Right + 1, box.Bottom + 1, corner.X, corner.Y);
}

void Device::PaintColor(const Region& region, TColor color)
{
    const Region r = Clipped(region);
    Charge(static_cast<int64_t>(r.Boxes().size()) + r.Area() / 64);
    for (const TRect& box : r.Boxes())
        m_picture.Pixels.FillRect(box, color);
}

void Device::Paint(const Region& region, const Brush& brush)
{
    switch (brush.Kind) {
    case BrushKind::Null: return;
    case BrushKind::Solid: PaintColor(region, ResolveColor(brush.Color)); return;
    case BrushKind::Pattern: {
        const Region r = Clipped(region);
        Charge(static_cast<int64_t>(r.Boxes().size()) + r.Area() / 64);
        if (brush.Pattern && !brush.Pattern->Empty())
            for (const TRect& box : r.Boxes())
                Tile(m_picture.Pixels, box, *brush.Pattern, TPoint{0, 0});
        return;
    }
    case BrushKind::Hatched: {
        const Region r = Clipped(region);
        const TColor ink = ResolveColor(brush.Color);
        const bool opaque = m_dc.BkMode == kOpaque;
        Charge(r.Area() / 8);
        // Each row's eight columns of the hatch as bits, looked up per pixel.
        const uint8_t colours[2][3] = {{GetBValue(m_dc.BkColor), GetGValue(m_dc.BkColor), GetRValue(m_dc.BkColor)},
                                       {GetBValue(ink), GetGValue(ink), GetRValue(ink)}};
        for (const TRect& box : r.Boxes())
            for (int32_t y = box.Top; y < box.Bottom; ++y) {
                unsigned bits = 0;
                for (int32_t u = 0; u < 8; ++u)
                    bits |= unsigned{Hatched(brush.Hatch, u, y)} << u;
                uint8_t* p = m_picture.Pixels.Row(y) + 3 * box.Left;
                for (int32_t x = box.Left; x < box.Right; ++x, p += 3) {
                    const unsigned on = (bits >> (x & 7)) & 1;
                    if (on || opaque)
                        p[0] = colours[on][0], p[1] = colours[on][1], p[2] = colours[on][2];
                }
            }
        return;
    }
    }
}

void Device::FillRects(std::span<const TRect> deviceRects, const Brush& brush)
{
    std::vector<TRect> boxes;
    for (const TRect& r : deviceRects) {
        const PointD a = DeviceToPicture({double(r.Left), double(r.Top)});
        const PointD b = DeviceToPicture({double(r.Right), double(r.Bottom)});
        const TPoint p{static_cast<int32_t>(std::clamp(std::floor(a.X + 0.5), -1e8, 1e8)),
                       static_cast<int32_t>(std::clamp(std::floor(a.Y + 0.5), -1e8, 1e8))};
        const TPoint q{static_cast<int32_t>(std::clamp(std::floor(b.X + 0.5), -1e8, 1e8)),
                       static_cast<int32_t>(std::clamp(std::floor(b.Y + 0.5), -1e8, 1e8))};
        boxes.push_back(TRect{std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)});
    }
    Charge(static_cast<int64_t>(boxes.size()));
    Paint(Region::FromRects(boxes), brush);
}

// --- strokes -------------------------------------------------------------------------------

void Device::Stroke(std::span<const TPoint> points, bool closed)
{
    const Pen pen = SelectedPen();
    if (pen.Style == kPenNull || points.empty())
        return;
    const int32_t width = PenPixels();
    if (width <= 1)
        StrokeThin(points, closed);
    else
        StrokeWide(points, closed, width);
}

void Device::StrokeThin(std::span<const TPoint> points, bool closed)
{
    const Pen pen = SelectedPen();
    const DashPattern* dash = pen.Style >= kPenDash && pen.Style <= kPenDashDotDot ? &kDashes[pen.Style - 1] : nullptr;
    // Each pixel is looked up in the clip from the last one, never a copy of it made.
    ClipProbe clip(*this);
    int32_t dashIndex = 0, dashLeft = dash ? dash->lengths[0] : 0;
    auto plot = [&](int32_t x, int32_t y) {
        bool on = true;
        if (dash) {
            on = dashIndex % 2 == 0;
            if (--dashLeft == 0) {
                dashIndex = (dashIndex + 1) % dash->count;
                dashLeft = dash->lengths[dashIndex];
            }
        }
        if (!clip.Visible(x, y))
            return;
        if (on)
            m_picture.Pixels.SetPixel(x, y, pen.Color);
        else if (m_dc.BkMode == kOpaque)
            m_picture.Pixels.SetPixel(x, y, m_dc.BkColor);
    };
    // One segment from a to b, b left out. A segment reaching far outside the picture is
    // first cut to a margin around it (the dash phase may then shift; the pixels inside do not).
    auto segment = [&](TPoint a, TPoint b) {
        const double margin = 2;
        double t0 = 0, t1 = 1;
        const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
        const double lo[2] = {-margin - a.X, -margin - a.Y};
        const double hi[2] = {Width() + margin - a.X, Height() + margin - a.Y};
        const double d[2] = {dx, dy};
        for (int axis = 0; axis < 2; ++axis) {
            if (d[axis] == 0) {
                if (lo[axis] > 0 || hi[axis] < 0)
                    return;
                continue;
            }
            double ta = lo[axis] / d[axis], tb = hi[axis] / d[axis];
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta), t1 = std::min(t1, tb);
        }
        if (t0 > t1)
            return;
        TPoint p = a, q = b;
        if (t0 > 0)
            p = TPoint{static_cast<int32_t>(std::lround(a.X + t0 * dx)), static_cast<int32_t>(std::lround(a.Y + t0 * dy))};
        const bool cutEnd = t1 < 1;
        if (cutEnd)
            q = TPoint{static_cast<int32_t>(std::lround(a.X + t1 * dx)), static_cast<int32_t>(std::lround(a.Y + t1 * dy))};
        int32_t x = p.X, y = p.Y;
        const int32_t ax = std::abs(q.X - p.X), ay = std::abs(q.Y - p.Y);
        const int32_t sx = q.X > p.X ? 1 : -1, sy = q.Y > p.Y ? 1 : -1;
        const int32_t steps = std::max(ax, ay) + (cutEnd ? 1 : 0);
        Charge(steps / 64 + steps * clip.LookupUnits());
        int64_t err = (ax > ay ? ax : -ay) / 2;
        for (int32_t k = 0; k < steps; ++k) {
            plot(x, y);
            const int64_t e = err;
            if (e > -ax) err -= ay, x += sx;
            if (e < ay) err += ax, y += sy;
        }
    };
    for (size_t k = 0; k + 1 < points.size(); ++k)
        segment(points[k], points[k + 1]);
    if (closed)
        segment(points.back(), points.front());
}

void Device::StrokeWide(std::span<const TPoint> points, bool closed, int32_t width)
{
    // The union of a band along every segment and a disc on every corner, all wound the
    // same way so that the winding fill joins them.
    const double half = width / 2.0;
    std::vector<TPoint> outline;
    std::vector<int32_t> counts;
    const int32_t discPoints = std::clamp(width, 8, 64);
    auto disc = [&](TPoint c) {
        for (int32_t k = 0; k < discPoints; ++k) {
            const double t = -2 * std::numbers::pi * k / discPoints;
            outline.push_back(TPoint{static_cast<int32_t>(std::lround(c.X + half * std::cos(t))),
                                     static_cast<int32_t>(std::lround(c.Y + half * std::sin(t)))});
        }
        counts.push_back(discPoints);
    };
    auto band = [&](TPoint a, TPoint b) {
        const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, len = std::hypot(dx, dy);
        if (len == 0)
            return;
        const double nx = -dy / len * half, ny = dx / len * half;
        auto at = [](double x, double y) {
            return TPoint{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
        };
        outline.push_back(at(a.X + nx, a.Y + ny));
        outline.push_back(at(b.X + nx, b.Y + ny));
        outline.push_back(at(b.X - nx, b.Y - ny));
        outline.push_back(at(a.X - nx, a.Y - ny));
        counts.push_back(4);
    };
    for (size_t k = 0; k < points.size(); ++k) {
        disc(points[k]);
        if (k + 1 < points.size())
            band(points[k], points[k + 1]);
    }
    if (closed && points.size() > 2)
        band(points.back(), points.front());
    PaintColor(PolygonRegion(outline, counts, PolyFill::Winding), SelectedPen().Color);
}

// --- shapes --------------------------------------------------------------------------------

void Device::DrawShape(const TRect& box, TPoint corner)
{
    const bool ellipse = corner.X < 0;
    auto shape = [&](const TRect& r) {
        const TPoint c = ellipse ? TPoint{r.Right - r.Left, r.Bottom - r.Top} : corner;
        return ShapeRegion(r, c);
    };
    const Pen pen = SelectedPen();
    if (pen.Style == kPenNull) {
        Paint(shape(TRect{box.Left, box.Top, box.Right - 1, box.Bottom - 1}), SelectedBrush());
        return;
    }
    const int32_t w = PenPixels();
    const TRect outer = pen.Style == kPenInsideFrame ? box : Inflate(box, w / 2, (w - 1) / 2);
    const TRect inner = Inflate(outer, -w, -w);
    const Region inside = shape(inner);
    Paint(inside, SelectedBrush());
    if (w == 1 && pen.Style >= kPenDash && pen.Style <= kPenDashDotDot && corner.X == 0 && corner.Y == 0) {
        // A styled outline of a rectangle is four lines round the box; curved outlines stay solid.
        const std::vector<TPoint> ring{{box.Left, box.Top}, {box.Right - 1, box.Top}, {box.Right - 1, box.Bottom - 1},
                                       {box.Left, box.Bottom - 1}};
        StrokeThin(ring, true);
        return;
    }
    PaintColor(shape(outer).Subtract(inside), pen.Color);
}

bool Device::Turned() const
{
    const PointD o = ToPicture({0, 0}), x = ToPicture({1, 0}), y = ToPicture({0, 1});
    const double skew = std::abs(x.Y - o.Y) + std::abs(y.X - o.X), scale = std::abs(x.X - o.X) + std::abs(y.Y - o.Y);
    return skew > 1e-9 * scale;
}

std::vector<PointD> Device::EllipsePoints(PointD a, PointD b) const
{
    const PointD p = ToPicture(a), q = ToPicture(b);
    const double size = std::hypot(q.X - p.X, q.Y - p.Y);
    const int steps = static_cast<int>(std::clamp(std::isfinite(size) ? size : 0.0, 16.0, 1024.0));
    const double cx = (a.X + b.X) / 2, cy = (a.Y + b.Y) / 2, rx = (b.X - a.X) / 2, ry = (b.Y - a.Y) / 2;
    std::vector<PointD> points;
    for (int k = 0; k < steps; ++k) {
        const double t = 2 * std::numbers::pi * k / steps;
        points.push_back(PointD{cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return points;
}

// Under a turning world transform a box is no longer upright: rectangles (rounded ones
// too) and ellipses are then drawn as the polygons of their outlines.
void Device::Rectangle(PointD a, PointD b)
{
    if (Recording() || Turned()) {
        const std::vector<TPoint> corners = Pixels(std::vector<PointD>{a, {b.X, a.Y}, b, {a.X, b.Y}});
        if (Recording())
            AddToPath(corners, true);
        else
            FillAndStroke({Figure{corners, true}}, true, true);
        return;
    }
    DrawShape(Box(a, b), TPoint{0, 0});
}

void Device::RoundRect(PointD a, PointD b, PointD corner)
{
    if (Recording() || Turned()) {
        Rectangle(a, b);
        return;
    }
    const PointD o = ToPicture({0, 0}), c = ToPicture(corner);
    auto extent = [](double v) { return std::isfinite(v) ? static_cast<int32_t>(std::lround(std::min(std::abs(v), 1e8))) : 0; };
    DrawShape(Box(a, b), TPoint{extent(c.X - o.X), extent(c.Y - o.Y)});
}

void Device::Ellipse(PointD a, PointD b)
{
    if (Recording() || Turned()) {
        std::vector<TPoint> outline = Pixels(EllipsePoints(a, b));
        if (Recording())
            AddToPath(std::move(outline), true);
        else
            FillAndStroke({Figure{std::move(outline), true}}, true, true);
        return;
    }
    DrawShape(Box(a, b), TPoint{-1, -1});
}

std::vector<PointD> Device::ArcPoints(PointD a, PointD b, PointD start, PointD end) const
{
    // Worked out in picture pixels, where the platform's direction is seen: counter-clockwise
    // on the screen unless clockwise was asked for.
    // The box's pixels run from its left to one before its right, like the ellipse's.
    const PointD p = ToPicture(a), q = ToPicture(b), s = ToPicture(start), e = ToPicture(end);
    const double cx = (p.X + q.X - 1) / 2, cy = (p.Y + q.Y - 1) / 2;
    const double rx = (std::abs(q.X - p.X) - 1) / 2, ry = (std::abs(q.Y - p.Y) - 1) / 2;
    std::vector<PointD> out;
    if (!(rx > 0 && ry > 0 && rx < 1e9 && ry < 1e9))
        return out;
    const double ts = std::atan2((s.Y - cy) / ry, (s.X - cx) / rx);
    const double te = std::atan2((e.Y - cy) / ry, (e.X - cx) / rx);
    double sweep = m_dc.ArcClockwise ? te - ts : ts - te;  // y runs down: clockwise is increasing angle
    while (sweep <= 1e-9)
        sweep += 2 * std::numbers::pi;
    const double direction = m_dc.ArcClockwise ? 1 : -1;
    const int steps = static_cast<int>(std::clamp((rx + ry) * sweep / 4, 4.0, 1024.0));
    // Back to logical units so that the points go through the same mapping as every other.
    const PointD origin = ToPicture({0, 0}), ux = ToPicture({1, 0}), uy = ToPicture({0, 1});
    const double m11 = ux.X - origin.X, m12 = ux.Y - origin.Y, m21 = uy.X - origin.X, m22 = uy.Y - origin.Y;
    const double det = m11 * m22 - m12 * m21;
    if (det == 0 || !std::isfinite(det))
        return out;
    for (int k = 0; k <= steps; ++k) {
        const double t = ts + direction * sweep * k / steps;
        const double x = cx + rx * std::cos(t) - origin.X, y = cy + ry * std::sin(t) - origin.Y;
        out.push_back(PointD{(x * m22 - y * m21) / det, (y * m11 - x * m12) / det});
    }
    return out;
}

void Device::Arc(ArcKind kind, PointD a, PointD b, PointD start, PointD end)
{
    std::vector<PointD> arc = ArcPoints(a, b, start, end);
    if (arc.empty())
        return;
    if (kind == ArcKind::Pie)
        arc.push_back(PointD{(a.X + b.X) / 2, (a.Y + b.Y) / 2});
    std::vector<TPoint> points = Pixels(arc);
    if (Recording()) {
        AddToPath(std::move(points), kind != ArcKind::Arc);
        return;
    }
    if (kind == ArcKind::Arc) {
        Stroke(points, false);
        return;
    }
    FillAndStroke({Figure{points, true}}, true, true);
}

void Device::SetPixel(PointD p, TColor c)
{
    const TPoint at = Pixel(p);
    ClipProbe clip(*this);
    Charge(1 + clip.LookupUnits());
    if (!clip.Visible(at.X, at.Y))
        return;
    m_picture.Pixels.SetPixel(at.X, at.Y, ResolveColor(c));
}

void Device::PatBlt(PointD a, PointD b, uint32_t rop)
{
    const Region box = Region::FromRect(Box(a, b));
    switch (rop) {
    case kRopBlackness: PaintColor(box, clBlack); return;
    case kRopWhiteness: PaintColor(box, clWhite); return;
    case kRopNoOp: return;
    case kRopDstInvert: {
        const Region r = Clipped(box);
        Charge(r.Area() / 64);
        for (const TRect& b2 : r.Boxes())
            for (int32_t y = b2.Top; y < b2.Bottom; ++y) {
                uint8_t* p = m_picture.Pixels.Row(y) + 3 * b2.Left;
                for (int32_t x = b2.Left; x < b2.Right; ++x, p += 3)
                    p[0] = ~p[0], p[1] = ~p[1], p[2] = ~p[2];
            }
        return;
    }
    default: Paint(box, SelectedBrush()); return;
    }
}

// --- lines and polygons --------------------------------------------------------------------

void Device::MoveTo(PointD p)
{
    m_dc.Current = p;
    if (Recording())
        m_path.push_back(Figure{{Pixel(p)}, false});
}

void Device::LineTo(PointD p)
{
    const PointD from = m_dc.Current;
    m_dc.Current = p;
    if (Recording()) {
        if (m_path.empty() || m_path.back().Closed)
            m_path.push_back(Figure{{Pixel(from)}, false});
        m_path.back().Points.push_back(Pixel(p));
        return;
    }
    const std::vector<TPoint> line{Pixel(from), Pixel(p)};
    Stroke(line, false);
}

void Device::Polyline(std::span<const PointD> points)
{
    if (points.size() < 2)
        return;
    if (Recording()) {
        AddToPath(Pixels(points), false);
        return;
    }
    Stroke(Pixels(points), false);
}

void Device::PolylineTo(std::span<const PointD> points)
{
    if (points.empty())
        return;
    std::vector<PointD> all{m_dc.Current};
    all.insert(all.end(), points.begin(), points.end());
    m_dc.Current = points.back();
    if (Recording()) {
        if (m_path.empty() || m_path.back().Closed)
            m_path.push_back(Figure{{Pixel(all.front())}, false});
        for (const PointD& p : points)
            m_path.back().Points.push_back(Pixel(p));
        return;
    }
    Stroke(Pixels(all), false);
}

void Device::PolyPolyline(std::span<const PointD> points, std::span<const int32_t> counts)
{
    size_t first = 0;
    for (const int32_t n : counts) {
        const size_t take = std::min(static_cast<size_t>(std::max(n, 0)), points.size() - first);
        Polyline(points.subspan(first, take));
        first += take;
    }
}

void Device::Polygon(std::span<const PointD> points)
{
    const int32_t count = static_cast<int32_t>(points.size());
    PolyPolygon(points, std::span(&count, 1));
}

void Device::PolyPolygon(std::span<const PointD> points, std::span<const int32_t> counts)
{
    std::vector<Figure> figures;
    size_t first = 0;
    for (const int32_t n : counts) {
        const size_t take = std::min(static_cast<size_t>(std::max(n, 0)), points.size() - first);
        if (take >= 2)
            figures.push_back(Figure{Pixels(points.subspan(first, take)), true});
        first += take;
    }
    if (Recording()) {
        for (Figure& f : figures)
            m_path.push_back(std::move(f));
        return;
    }
    FillAndStroke(figures, true, true);
}

void Device::FillAndStroke(const std::vector<Figure>& figures, bool fill, bool stroke)
{
    if (fill && SelectedBrush().Kind != BrushKind::Null) {
        std::vector<TPoint> points;
        std::vector<int32_t> counts;
        for (const Figure& f : figures) {
            points.insert(points.end(), f.Points.begin(), f.Points.end());
            counts.push_back(static_cast<int32_t>(f.Points.size()));
        }
        Paint(PolygonRegion(points, counts, m_dc.Fill), SelectedBrush());
    }
    if (stroke)
        for (const Figure& f : figures)
            Stroke(f.Points, f.Closed);
}

std::vector<PointD> Device::BezierPoints(PointD start, std::span<const PointD> controls) const
{
    std::vector<PointD> out{start};
    for (size_t k = 0; k + 3 <= controls.size(); k += 3) {
        const PointD p0 = out.back(), p1 = controls[k], p2 = controls[k + 1], p3 = controls[k + 2];
        const PointD a = ToPicture(p0), b = ToPicture(p1), c = ToPicture(p2), d = ToPicture(p3);
        const double length = std::hypot(b.X - a.X, b.Y - a.Y) + std::hypot(c.X - b.X, c.Y - b.Y) +
                              std::hypot(d.X - c.X, d.Y - c.Y);
        const int steps = static_cast<int>(std::clamp(length / 4, 2.0, 256.0));
        for (int s = 1; s <= steps; ++s) {
            const double t = double(s) / steps, u = 1 - t;
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            out.push_back(PointD{w0 * p0.X + w1 * p1.X + w2 * p2.X + w3 * p3.X,
                                 w0 * p0.Y + w1 * p1.Y + w2 * p2.Y + w3 * p3.Y});
        }
    }
    return out;
}

void Device::PolyBezier(std::span<const PointD> points)
{
    if (points.size() < 4)
        return;
    const std::vector<PointD> curve = BezierPoints(points.front(), points.subspan(1));
    if (Recording()) {
        AddToPath(Pixels(curve), false);
        return;
    }
    Stroke(Pixels(curve), false);
}

void Device::PolyBezierTo(std::span<const PointD> points)
{
    if (points.size() < 3)
        return;
    const std::vector<PointD> curve = BezierPoints(m_dc.Current, points);
    PolylineTo(std::span(curve).subspan(1));
}

// --- paths -----------------------------------------------------------------------------------

void Device::AddToPath(std::vector<TPoint> points, bool closed)
{
    Charge(static_cast<int64_t>(points.size()) / 16);
    m_path.push_back(Figure{std::move(points), closed});
}

void Device::BeginPath()
{
    m_path.clear();
    m_pathOpen = true;
}

void Device::AbortPath()
{
    m_path.clear();
    m_pathOpen = false;
}

void Device::CloseFigure()
{
    if (m_pathOpen && !m_path.empty())
        m_path.back().Closed = true;
}

void Device::FillPath()
{
    m_pathOpen = false;
    FillAndStroke(m_path, true, false);
    m_path.clear();
}

void Device::StrokePath()
{
    m_pathOpen = false;
    FillAndStroke(m_path, false, true);
    m_path.clear();
}

void Device::StrokeAndFillPath()
{
    m_pathOpen = false;
    FillAndStroke(m_path, true, true);
    m_path.clear();
}

void Device::SelectClipPath(ClipMode mode)
{
    m_pathOpen = false;
    std::vector<TPoint> points;
    std::vector<int32_t> counts;
    for (const Figure& f : m_path) {
        points.insert(points.end(), f.Points.begin(), f.Points.end());
        counts.push_back(static_cast<int32_t>(f.Points.size()));
    }
    m_path.clear();
    Combine(PolygonRegion(points, counts, m_dc.Fill).Intersect(Bounds()), mode);
}

}  // namespace imaging::metafile
