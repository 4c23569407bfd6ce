// The shapes of regions, rasterised by the pixel rules measured on the platform, not an
// idealised geometry:
// - a polygon holds pixel (x, y) when the point (x, y), the pixel's top-left corner, has a
//   non-zero winding number (winding fill) or an odd one (alternate fill). An edge counts on the rows
//   min(y0, y1) <= y < max(y0, y1) and crosses them at its exact x, so a span between
//   crossings xl and xr holds ceil(xl) <= x < ceil(xr): the triangle (0, 0), (800, 0),
//   (0, 600) holds ceil(800 - 4y/3) pixels on row y, 240,600 in all;
// - a rounded rectangle lies one column and one row inside its corners and takes its
//   curved rows from an integer ellipse path traced in doubled coordinates (see
//   RoundRect; tests/graphics/roundrect.txt holds reference shapes it must match); one
//   of zero width or height is the column before it or the row above it, not nothing.
// Both produce one band per row through BandWriter, top to bottom.
#include "graphics/region.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

#include "graphics/region_bands.h"

using namespace region_bands;

Region Region::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ellipseWidth,
                         int32_t ellipseHeight)
{
    // The platform's integer ellipse. With a = ew - 1 and b = eh - 1, ellipse columns sit
    // at u = -a, -a + 2, ..., a and row t from the top at v = b - 2t (doubled coordinates
    // keep the centres of even and odd sizes integral). One path is traced from the side
    // vertex upward: first a row per step while the next row needs at most one step
    // inward (IN: pixel u - 2 is at least as close to the ellipse as u), then a column per
    // step going up at most one row (UP: row v + 2 is at least as close as v). The first,
    // outermost u met on a row sets that row's inset. The ties (>= in IN, <= in UP) are
    // part of the rule. Rows the path never reaches (tall, thin corners) stay empty.
    const TRect n = Normalised(TRect{left, top, right, bottom});
    const int64_t W = int64_t{n.Right} - n.Left - 1;  // one column and one row short
    const int64_t H = int64_t{n.Bottom} - n.Top - 1;
    // A zero width or height is not empty: the one-short rectangle then has its corners
    // the wrong way round, and like any rectangle it is swapped, not dropped. Right = Left
    // gives the column Left - 1 (Bottom = Top the row Top - 1); the corners are too small
    // to round it.
    if (W < 0 || H < 0) {
        constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
        if (n.Right == kLowest || n.Bottom == kLowest)
            return Region();  // that column or row lies outside the coordinates
        return FromRect(TRect{n.Left, n.Top, n.Right - 1, n.Bottom - 1});
    }
    if (W == 0 || H == 0)
        return Region();
    const int64_t ew = std::min<int64_t>(std::llabs(ellipseWidth), W);
    const int64_t eh = std::min<int64_t>(std::llabs(ellipseHeight), H);
    const int32_t L = n.Left, T = n.Top;
    if (ew <= 1 || eh <= 1)
        return FromRect(TRect{L, T, static_cast<int32_t>(L + W), static_cast<int32_t>(T + H)});
    if (ew > kMaxShapeRows || eh > kMaxShapeRows)
        throw std::length_error("Rounded rectangle too large");

    using Wide = __int128;  // a*a*v*v reaches 2^92 for the largest corners allowed
    const int64_t a = ew - 1, b = eh - 1;
    auto F = [&](int64_t u, int64_t v) -> Wide {
        return Wide{b} * b * u * u + Wide{a} * a * v * v - Wide{a} * a * b * b;
    };
    auto IN = [&](int64_t u, int64_t v) { return F(u, v) + F(u - 2, v) >= 0; };
    auto UP = [&](int64_t u, int64_t v) { return F(u, v) + F(u, v + 2) <= 0; };

    constexpr int64_t kUnset = std::numeric_limits<int64_t>::min();
    std::vector<int64_t> X(static_cast<size_t>(b + 1), kUnset);
    int64_t u = a, v = b % 2;
    X[v] = u;
    while (v < b) {  // steep part: one row per step
        const int64_t u2 = IN(u, v + 2) ? u - 2 : u;
        if (u2 < 0 || IN(u2, v + 2))
            break;
        u = u2;
        v += 2;
        X[v] = u;
    }
    while (u > 0) {  // flat part: one column per step
        u -= 2;
        if (v + 2 <= b && UP(u, v))
            v += 2;
        if (X[v] == kUnset)
            X[v] = u;
    }

    // Row t from the top (and from the bottom) takes the inset of X[b - 2t]; rows the
    // path never reached are left empty, the rows between the corners are full.
    const int64_t corners = b / 2 + 1;
    std::vector<Span> insetSpans(static_cast<size_t>(corners));
    std::vector<bool> has(static_cast<size_t>(corners), false);
    for (int64_t t = 0; t < corners; ++t) {
        const int64_t x = X[b - 2 * t];
        if (x == kUnset)
            continue;
        const int64_t i = (a - x) / 2;
        if (2 * i >= W)
            continue;
        insetSpans[t] = Span{static_cast<int32_t>(L + i), static_cast<int32_t>(L + W - i)};
        has[t] = true;
    }
    Region region;
    BandWriter writer(region.m_boxes);
    std::vector<Span> spans;
    auto row = [&](int64_t y, int64_t t) {
        spans.clear();
        if (has[t])
            spans.push_back(insetSpans[t]);
        writer.Add(static_cast<int32_t>(y), static_cast<int32_t>(y + 1), spans);
    };
    // Rows 0 .. corners - 1 from the top; from the bottom, row H - 1 - t. When they meet
    // (corners reach the middle) the bottom part starts after the top part.
    const int64_t topRows = std::min(corners, H);
    for (int64_t t = 0; t < topRows; ++t)
        row(T + t, t);
    const int64_t middleEnd = H - corners;  // first row taken by the bottom corner
    if (middleEnd > topRows) {
        spans.assign(1, Span{L, static_cast<int32_t>(L + W)});
        writer.Add(static_cast<int32_t>(T + topRows), static_cast<int32_t>(T + middleEnd), spans);
    }
    for (int64_t y = std::max(middleEnd, topRows); y < H; ++y)
        row(T + y, H - 1 - y);
    return Checked(std::move(region));
}

Region Region::Polygon(std::span<const TPoint> points)
{
    const int32_t count = static_cast<int32_t>(points.size());
    return PolyPolygon(points, std::span(&count, 1), PolyFill::Winding);
}

Region Region::PolyPolygon(std::span<const TPoint> points, std::span<const int32_t> counts, PolyFill fill,
                           int32_t firstRow, int32_t endRow)
{
    // Fill by the pixel's top-left corner: on row y an edge counts when
    // min(y0, y1) <= y < max(y0, y1) and crosses at the exact x; pixel x is inside when
    // the crossings at or left of x (x >= crossing, i.e. x >= ceil(crossing)) sum to a
    // non-zero winding (winding fill) or are odd in number (alternate fill). So a span
    // between crossings xl and xr holds ceil(xl) <= x < ceil(xr).
    // Each edge runs from its top end (xa, top) to its bottom end; on row y it crosses at
    // xa + (y - top) * dx / den, whose ceiling xa + q is stepped row by row with the
    // remainder r = q * den - (y - top) * dx kept in 0 <= r < den: exact, no division
    // per row. An edge entering the row window below its top starts with one division.
    struct Edge {
        int64_t xa;
        int32_t top, bottom;
        int32_t dir;
        int64_t den, stepQ, stepR;
        int64_t q = 0, r = 0;
    };
    std::vector<Edge> edges;
    size_t first = 0;
    for (const int32_t figureCount : counts) {
        const size_t n = std::min(static_cast<size_t>(std::max(figureCount, 0)), points.size() - first);
        const std::span<const TPoint> figure = points.subspan(first, n);
        first += n;
        for (size_t k = 0; k < n; ++k) {
            const TPoint p = figure[k], q = figure[(k + 1) % n];
            if (p.Y == q.Y)
                continue;
            const TPoint& a = p.Y < q.Y ? p : q;
            const TPoint& b = p.Y < q.Y ? q : p;
            if (b.Y <= firstRow || a.Y >= endRow)
                continue;
            const int64_t dx = int64_t{b.X} - a.X, den = int64_t{b.Y} - a.Y;
            const int64_t stepQ = dx >= 0 ? dx / den : -((-dx + den - 1) / den);  // floor
            edges.push_back(Edge{a.X, a.Y, b.Y, q.Y > p.Y ? 1 : -1, den, stepQ, dx - stepQ * den});
        }
    }
    Region region;
    if (edges.empty())
        return region;
    std::sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) { return e.top < f.top; });
    int32_t yMin = std::max(edges.front().top, firstRow), yMax = yMin;
    for (const Edge& e : edges)
        yMax = std::max(yMax, std::min(e.bottom, endRow));
    if (int64_t{yMax} - yMin > kMaxShapeRows)
        throw std::length_error("Polygon too large");

    struct Crossing {
        int64_t x;
        int32_t dir;
    };
    std::vector<Edge*> active;
    std::vector<Crossing> crossings;
    std::vector<Span> spans;
    BandWriter writer(region.m_boxes);
    size_t next = 0;
    for (int32_t y = yMin; y < yMax; ++y) {
        std::erase_if(active, [y](const Edge* e) { return e->bottom <= y; });
        for (; next < edges.size() && edges[next].top <= y; ++next) {
            Edge& e = edges[next];
            if (e.top < y) {  // q = ceil(t * dx / den) for the t rows skipped
                const __int128 num = static_cast<__int128>(y - int64_t{e.top}) * (e.stepQ * e.den + e.stepR);
                __int128 q = num / e.den;
                if (num % e.den > 0)
                    ++q;
                e.q = static_cast<int64_t>(q);
                e.r = static_cast<int64_t>(q * e.den - num);
            }
            active.push_back(&e);
        }
        crossings.clear();
        for (Edge* e : active) {
            crossings.push_back(Crossing{e->xa + e->q, e->dir});
            e->q += e->stepQ;  // on to the next row
            e->r -= e->stepR;
            if (e->r < 0) {
                ++e->q;
                e->r += e->den;
            }
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& c, const Crossing& d) { return c.x < d.x; });
        spans.clear();
        int32_t winding = 0;
        int64_t start = 0;
        const int32_t mask = fill == PolyFill::Winding ? -1 : 1;  // alternate: the count's parity
        for (size_t k = 0; k < crossings.size();) {
            const int64_t x = crossings[k].x;
            const bool wasInside = (winding & mask) != 0;
            for (; k < crossings.size() && crossings[k].x == x; ++k)
                winding += crossings[k].dir;
            const bool inside = (winding & mask) != 0;
            if (inside && !wasInside)
                start = x;
            else if (!inside && wasInside)
                AppendSpan(spans, static_cast<int32_t>(start), static_cast<int32_t>(x));
        }
        writer.Add(y, y + 1, spans);
    }
    return Checked(std::move(region));
}
