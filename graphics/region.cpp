// Regions as y-x banded boxes, kept the way pixman and GDI keep them.
//
// A region is a vector of half-open boxes (Left <= x < Right, Top <= y < Bottom) sorted
// into bands. A band is a maximal run of boxes with the same Top and Bottom; its boxes
// are sorted by Left and neither overlap nor touch (Right < next Left). Bands are sorted
// by Top and do not overlap (a band's Top >= the previous band's Bottom). Two bands that
// touch (Top == previous Bottom) hold different spans: touching bands with equal spans
// are merged into one. No box is empty. With these rules every set of pixels has exactly
// one representation, so comparing the box vectors compares the sets. SelfCheck tests
// the rules; the tests call it after every operation.
//
// The shapes follow the pixel rules measured on the platform, not an idealised geometry:
// - a rectangle with left > right or top > bottom is swapped into order, never dropped;
// - a polygon holds pixel (x, y) when the point (x, y), the pixel's top-left corner, has a
//   non-zero winding number (winding fill) or an odd one (alternate fill). An edge counts on the rows
//   min(y0, y1) <= y < max(y0, y1) and crosses them at its exact x, so a span between
//   crossings xl and xr holds ceil(xl) <= x < ceil(xr): the triangle (0, 0), (800, 0),
//   (0, 600) holds ceil(800 - 4y/3) pixels on row y, 240,600 in all;
// - a rounded rectangle lies one column and one row inside its corners and takes its
//   curved rows from an integer ellipse path traced in doubled coordinates (see
//   RoundRect; tests/graphics/roundrect.txt holds reference shapes it must match); one
//   of zero width or height is the column before it or the row above it, not nothing.
//
// Every builder produces its rows in ascending order through BandWriter, which merges a
// band into the one above when both hold the same spans. The set operations sweep both
// operands band by band: between two consecutive band edges of either operand both have
// fixed spans, which are combined by one sweep over their x edges.
#include "graphics/region.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Box = Region::Box;

struct Span {
    int32_t left;
    int32_t right;
    friend bool operator==(const Span&, const Span&) = default;
};

// Curved and slanted shapes produce one band per row; this many rows is far beyond any
// screen and bounds the memory a hostile size could ask for.
constexpr int64_t kMaxShapeRows = int64_t{1} << 22;

// Appends [left, right) to spans sorted by left, merging it with the last span when they
// overlap or touch.
void AppendSpan(std::vector<Span>& spans, int32_t left, int32_t right)
{
    if (left >= right)
        return;
    if (!spans.empty() && left <= spans.back().right) {
        spans.back().right = std::max(spans.back().right, right);
        return;
    }
    spans.push_back(Span{left, right});
}

// Appends bands in ascending order of y, keeping the invariant.
class BandWriter {
public:
    // Continues after the bands already in out.
    explicit BandWriter(std::vector<Box>& out) : m_out(out)
    {
        if (out.empty())
            return;
        m_previousStart = out.size() - 1;
        while (m_previousStart > 0 && out[m_previousStart - 1].Top == out.back().Top)
            --m_previousStart;
        m_previousBottom = out.back().Bottom;
        m_hasPrevious = true;
    }

    // spans: sorted, not touching (as AppendSpan leaves them). top < bottom, and top >=
    // the bottom of the band added before.
    void Add(int32_t top, int32_t bottom, std::span<const Span> spans)
    {
        if (top >= bottom || spans.empty())
            return;
        if (m_hasPrevious && m_previousBottom == top && SameAsPrevious(spans)) {
            for (size_t k = m_previousStart; k < m_out.size(); ++k)
                m_out[k].Bottom = bottom;
            m_previousBottom = bottom;
            return;
        }
        m_previousStart = m_out.size();
        m_previousBottom = bottom;
        m_hasPrevious = true;
        const size_t at = m_out.size();
        m_out.resize(at + spans.size());
        Box* out = m_out.data() + at;
        for (const Span& s : spans)
            *out++ = Box{s.left, top, s.right, bottom};
    }

private:
    bool SameAsPrevious(std::span<const Span> spans) const
    {
        if (m_out.size() - m_previousStart != spans.size())
            return false;
        for (size_t k = 0; k < spans.size(); ++k) {
            const Box& b = m_out[m_previousStart + k];
            if (b.Left != spans[k].left || b.Right != spans[k].right)
                return false;
        }
        return true;
    }

    std::vector<Box>& m_out;
    size_t m_previousStart = 0;
    int32_t m_previousBottom = 0;
    bool m_hasPrevious = false;
};

// Index one past the last box of the band starting at i.
size_t BandEnd(const std::vector<Box>& boxes, size_t i)
{
    size_t e = i;
    while (e < boxes.size() && boxes[e].Top == boxes[i].Top)
        ++e;
    return e;
}

enum class Op { Or, And, Xor, Diff };

template <Op op>
constexpr bool Apply(bool a, bool b)
{
    switch (op) {
    case Op::Or: return a || b;
    case Op::And: return a && b;
    case Op::Xor: return a != b;
    case Op::Diff: return a && !b;
    }
    return false;
}

// Combines the spans of one band of each operand (either may be empty) by a sweep over
// their x edges: edge 2k of a run of boxes is box k's Left, edge 2k + 1 its Right. The
// result changes only at distinct edges, so its spans never touch; out has room for
// na + nb of them. Returns their number.
template <Op op>
size_t CombineSpans(const Box* a, size_t na, const Box* b, size_t nb, Span* out)
{
    constexpr int64_t kEnd = std::numeric_limits<int64_t>::max();
    auto edge = [](const Box* boxes, size_t k) -> int64_t { return k % 2 ? boxes[k / 2].Right : boxes[k / 2].Left; };
    size_t ka = 0, kb = 0, n = 0;
    bool inside = false;
    int32_t start = 0;
    while (ka < 2 * na || kb < 2 * nb) {
        const int64_t xa = ka < 2 * na ? edge(a, ka) : kEnd;
        const int64_t xb = kb < 2 * nb ? edge(b, kb) : kEnd;
        const int64_t x = std::min(xa, xb);
        if (xa == x)
            ++ka;
        if (xb == x)
            ++kb;
        const bool now = Apply<op>(ka % 2 == 1, kb % 2 == 1);
        if (now && !inside)
            start = static_cast<int32_t>(x);
        else if (!now && inside)
            out[n++] = Span{start, static_cast<int32_t>(x)};
        inside = now;
    }
    return n;
}

// The bands of `below` appended to those of `above`; every band of below starts at or
// after the bottom of above.
std::vector<Box> Stack(const std::vector<Box>& above, const std::vector<Box>& below)
{
    std::vector<Box> out(above);
    out.reserve(above.size() + below.size());
    BandWriter writer(out);
    std::vector<Span> spans;
    for (size_t i = 0; i < below.size();) {
        const size_t end = BandEnd(below, i);
        spans.clear();
        for (size_t k = i; k < end; ++k)
            spans.push_back(Span{below[k].Left, below[k].Right});
        writer.Add(below[i].Top, below[i].Bottom, spans);
        i = end;
    }
    return out;
}

template <Op op>
std::vector<Box> Combine(const std::vector<Box>& a, const std::vector<Box>& b)
{
    // Shapes added one below the other, the common way of building a region by union,
    // need no sweep: their bands are stacked.
    constexpr bool kUnion = op == Op::Or || op == Op::Xor;
    if (kUnion && (a.empty() || b.empty()))
        return a.empty() ? b : a;
    if (kUnion && b.front().Top >= a.back().Bottom)
        return Stack(a, b);
    if (kUnion && a.front().Top >= b.back().Bottom)
        return Stack(b, a);
    std::vector<Box> out;
    BandWriter writer(out);
    std::vector<Span> spans;
    constexpr int64_t kEnd = std::numeric_limits<int64_t>::max();
    size_t ia = 0, ib = 0;
    int64_t y = std::numeric_limits<int64_t>::min();  // everything above y is done
    while (ia < a.size() || ib < b.size()) {
        if (op == Op::And && (ia == a.size() || ib == b.size()))
            break;
        if (op == Op::Diff && ia == a.size())
            break;
        const int64_t aTop = ia < a.size() ? std::max<int64_t>(a[ia].Top, y) : kEnd;
        const int64_t bTop = ib < b.size() ? std::max<int64_t>(b[ib].Top, y) : kEnd;
        const int64_t top = std::min(aTop, bTop);
        const bool aActive = aTop == top;
        const bool bActive = bTop == top;
        const int64_t aNext = aActive ? a[ia].Bottom : aTop;
        const int64_t bNext = bActive ? b[ib].Bottom : bTop;
        const int64_t bottom = std::min(aNext, bNext);
        const size_t aEnd = aActive ? BandEnd(a, ia) : ia;
        const size_t bEnd = bActive ? BandEnd(b, ib) : ib;
        if (spans.size() < (aEnd - ia) + (bEnd - ib))
            spans.resize((aEnd - ia) + (bEnd - ib));
        const size_t n = CombineSpans<op>(a.data() + ia, aEnd - ia, b.data() + ib, bEnd - ib, spans.data());
        writer.Add(static_cast<int32_t>(top), static_cast<int32_t>(bottom), std::span<const Span>(spans.data(), n));
        y = bottom;
        if (aActive && a[ia].Bottom <= y)
            ia = aEnd;
        if (bActive && b[ib].Bottom <= y)
            ib = bEnd;
    }
    return out;
}

TRect Normalised(TRect r)
{
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

}  // namespace

Region Region::FromRect(const TRect& r)
{
    const TRect n = Normalised(r);
    Region region;
    if (n.Left < n.Right && n.Top < n.Bottom)
        region.m_boxes.push_back(n);
    return region;
}

namespace {

// The distinct values of a set of coordinates, sorted, and the index of each. Shapes on
// a picture have coordinates in a range not much larger than their count, where a table
// over the range beats sorting and searching; far-flung coordinates are sorted.
class Compressed {
public:
    // values: the coordinates, replaced by their distinct values in order; index: room
    // for the table. Both stay owned by the caller, so that their memory serves again.
    Compressed(std::vector<int32_t>& values, std::vector<uint32_t>& index) : m_values(values), m_index(index)
    {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        const int64_t range = int64_t{*hi} - *lo + 1;
        if (range > 4 * static_cast<int64_t>(values.size()) + 4096) {
            std::sort(values.begin(), values.end());
            values.erase(std::unique(values.begin(), values.end()), values.end());
            return;
        }
        m_table = true;
        m_base = *lo;
        index.assign(static_cast<size_t>(range), 0);
        for (int32_t x : values)
            index[static_cast<size_t>(int64_t{x} - m_base)] = 1;
        values.clear();
        for (size_t k = 0; k < index.size(); ++k)
            if (index[k]) {
                index[k] = static_cast<uint32_t>(values.size());
                values.push_back(static_cast<int32_t>(m_base + static_cast<int64_t>(k)));
            }
    }

    const std::vector<int32_t>& Values() const { return m_values; }

    // The index of x, one of the values.
    uint32_t Index(int32_t x) const
    {
        if (m_table)
            return m_index[static_cast<size_t>(int64_t{x} - m_base)];
        return static_cast<uint32_t>(std::lower_bound(m_values.begin(), m_values.end(), x) - m_values.begin());
    }

private:
    const std::vector<int32_t>& m_values;
    const std::vector<uint32_t>& m_index;  // by x - m_base, when m_table
    bool m_table = false;
    int32_t m_base = 0;
};

// The cells between consecutive x edges of a sweep's rectangles. Each layer (one per set
// of rectangles) keeps the number of its rectangles covering each cell and a bit per
// cell that is covered at all; a band's spans are the runs of cells covered in every
// layer, found a word at a time, so a band costs its output and not the number of
// rectangles crossing it (hundreds, for bars and shreds across columns). A wide
// rectangle counts whole blocks of 64 cells at once.
class Coverage {
public:
    Coverage(const std::vector<int32_t>& xs, size_t layers) : m_xs(xs), m_layers(layers)
    {
        const size_t cells = m_xs.size() - 1;
        for (Layer& layer : m_layers) {
            layer.count.assign((cells / 64 + 1) * 64, 0);  // whole blocks: the last is read whole
            layer.bits.assign(cells / 64 + 1, 0);
            layer.full.assign(layer.bits.size(), 0);
            layer.counted.assign(layer.bits.size(), 0);
        }
        m_spans.resize(cells / 2 + 1);
    }

    // Adds delta to the cover of the cells l .. r - 1 in one layer.
    void Add(size_t layer, size_t l, size_t r, int32_t delta)
    {
        Layer& c = m_layers[layer];
        const size_t lb = (l + 63) / 64, rb = r / 64;  // blocks wholly inside
        if (lb >= rb) {
            c.AddCells(l, r, delta);
            return;
        }
        c.AddCells(l, 64 * lb, delta);
        c.AddCells(64 * rb, r, delta);
        for (size_t b = lb; b < rb; ++b) {
            const int32_t before = c.full[b];
            c.full[b] = before + delta;
            if ((before > 0) != (before + delta > 0))
                c.bits[b] = before + delta > 0 ? ~uint64_t{0} : c.counted[b];
        }
    }

    // The spans covered in every layer, left to right; touching cells make one span, so
    // spans are separated by uncovered cells and never touch. Valid until the next call.
    std::span<const Span> Spans()
    {
        Span* out = m_spans.data();
        const size_t words = m_layers[0].bits.size();
        size_t w = 0;
        uint64_t word = Word(0);
        while (true) {
            while (word == 0) {
                if (++w == words)
                    return std::span<const Span>(m_spans.data(), static_cast<size_t>(out - m_spans.data()));
                word = Word(w);
            }
            const size_t first = 64 * w + static_cast<size_t>(std::countr_zero(word));
            // The end of the run: the first clear bit after first. The bits past the last
            // cell are clear, so there is one.
            uint64_t inverted = ~word & (~uint64_t{0} << (first % 64));
            while (inverted == 0)
                inverted = ~Word(++w);
            const size_t end = 64 * w + static_cast<size_t>(std::countr_zero(inverted));
            *out++ = Span{m_xs[first], m_xs[end]};
            word = Word(w) & (~uint64_t{0} << (end % 64));
        }
    }

private:
    struct Layer {
        std::vector<int32_t> count;     // rectangles covering the cell, blocks aside
        std::vector<int32_t> full;      // rectangles covering the whole block of 64 cells
        std::vector<uint64_t> counted;  // cell covered by its own count, blocks aside
        std::vector<uint64_t> bits;     // cell covered; bits past the last cell stay clear

        void AddCells(size_t l, size_t r, int32_t delta)
        {
            if (r <= l + 4) {  // a narrow rectangle: cell by cell
                for (size_t c = l; c < r; ++c) {
                    const int32_t before = count[c];
                    count[c] = before + delta;
                    if ((before > 0) != (before + delta > 0)) {
                        const size_t b = c / 64;
                        counted[b] ^= uint64_t{1} << (c % 64);
                        bits[b] = full[b] > 0 ? ~uint64_t{0} : counted[b];
                    }
                }
                return;
            }
            // The counts first, then the bits of the words they lie in.
            for (size_t c = l; c < r; ++c)
                count[c] += delta;
            for (size_t b = l / 64; b <= (r - 1) / 64; ++b) {
                counted[b] = Positive(count.data() + 64 * b);
                bits[b] = full[b] > 0 ? ~uint64_t{0} : counted[b];
            }
        }

        // Bit i set where counts[i] > 0, for the 64 counts of a block.
        static uint64_t Positive(const int32_t* counts)
        {
            uint64_t word = 0;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            for (int i = 0; i < 64; i += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i));
                const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(v, zero)));
                word |= static_cast<uint64_t>(mask) << i;
            }
#else
            for (int i = 0; i < 64; ++i)
                word |= static_cast<uint64_t>(counts[i] > 0) << i;
#endif
            return word;
        }
    };

    uint64_t Word(size_t w) const
    {
        uint64_t word = m_layers[0].bits[w];
        for (size_t k = 1; k < m_layers.size(); ++k)
            word &= m_layers[k].bits[w];
        return word;
    }

    const std::vector<int32_t>& m_xs;  // sorted, distinct; cell k is xs[k] .. xs[k + 1]
    std::vector<Layer> m_layers;
    std::vector<Span> m_spans;  // room for the most spans a band can have
};

// The region of the pixels covered by some rectangle of every set: one sweep down the
// rectangles. At every top or bottom edge the rectangles starting or ending there change
// the coverage, and between two such edges the covered spans make one band.
std::vector<Box> SweepRects(std::span<const std::span<const TRect>> sets)
{
    struct Event {
        int32_t y;
        int32_t delta;
        uint32_t l, r;  // x edges as indices
        uint32_t layer;
    };
    struct Shape {
        TRect r;
        uint32_t layer;
    };
    // An effect sweeps thousands of rectangles every frame: the working memory is kept
    // from one sweep to the next instead of being allocated and faulted in again.
    struct Scratch {
        std::vector<Shape> rs;
        std::vector<int32_t> xs, ys;
        std::vector<uint32_t> xIndex, yIndex, first, next;
        std::vector<Event> events;
    };
    thread_local Scratch scratch;
    std::vector<Shape>& rs = scratch.rs;
    std::vector<int32_t>& xs = scratch.xs;
    std::vector<int32_t>& ys = scratch.ys;
    rs.clear();
    xs.clear();
    ys.clear();
    for (size_t layer = 0; layer < sets.size(); ++layer) {
        size_t count = 0;
        for (const TRect& r : sets[layer]) {
            const TRect n = Normalised(r);
            if (n.Left >= n.Right || n.Top >= n.Bottom)
                continue;
            rs.push_back(Shape{n, static_cast<uint32_t>(layer)});
            xs.push_back(n.Left);
            xs.push_back(n.Right);
            ys.push_back(n.Top);
            ys.push_back(n.Bottom);
            ++count;
        }
        if (count == 0)
            return {};
    }
    if (rs.empty())
        return {};
    const Compressed x(xs, scratch.xIndex);
    const Compressed y(ys, scratch.yIndex);
    // Events grouped by their row edge: a counting sort over the distinct edges.
    std::vector<uint32_t>& first = scratch.first;
    first.assign(y.Values().size() + 1, 0);
    for (const Shape& s : rs) {
        ++first[y.Index(s.r.Top) + 1];
        ++first[y.Index(s.r.Bottom) + 1];
    }
    for (size_t k = 1; k < first.size(); ++k)
        first[k] += first[k - 1];
    std::vector<Event>& events = scratch.events;
    events.resize(2 * rs.size());
    std::vector<uint32_t>& next = scratch.next;
    next.assign(first.begin(), first.end() - 1);
    for (const Shape& s : rs) {
        const uint32_t l = x.Index(s.r.Left), h = x.Index(s.r.Right);
        events[next[y.Index(s.r.Top)]++] = Event{s.r.Top, +1, l, h, s.layer};
        events[next[y.Index(s.r.Bottom)]++] = Event{s.r.Bottom, -1, l, h, s.layer};
    }
    Coverage coverage(x.Values(), sets.size());

    std::vector<Box> boxes;
    BandWriter writer(boxes);
    for (size_t k = 0; k < events.size();) {
        const int32_t y = events[k].y;
        for (; k < events.size() && events[k].y == y; ++k)
            coverage.Add(events[k].layer, events[k].l, events[k].r, events[k].delta);
        if (k == events.size())
            break;
        writer.Add(y, events[k].y, coverage.Spans());
    }
    return boxes;
}

}  // namespace

Region Region::FromRects(std::span<const TRect> rects)
{
    Region region;
    const std::span<const TRect> sets[] = {rects};
    region.m_boxes = SweepRects(sets);
    return region;
}

Region Region::IntersectionOfUnions(std::span<const TRect> a, std::span<const TRect> b)
{
    Region region;
    const std::span<const TRect> sets[] = {a, b};
    region.m_boxes = SweepRects(sets);
    return region;
}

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
    return region;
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
    return region;
}

Region Region::Union(const Region& other) const
{
    Region r;
    r.m_boxes = Combine<Op::Or>(m_boxes, other.m_boxes);
    return r;
}

Region Region::Intersect(const Region& other) const
{
    Region r;
    r.m_boxes = Combine<Op::And>(m_boxes, other.m_boxes);
    return r;
}

Region Region::Xor(const Region& other) const
{
    Region r;
    r.m_boxes = Combine<Op::Xor>(m_boxes, other.m_boxes);
    return r;
}

Region Region::Subtract(const Region& other) const
{
    Region r;
    r.m_boxes = Combine<Op::Diff>(m_boxes, other.m_boxes);
    return r;
}

void Region::Offset(int32_t dx, int32_t dy)
{
    for (Box& b : m_boxes) {
        b.Left += dx;
        b.Right += dx;
        b.Top += dy;
        b.Bottom += dy;
    }
}

bool Region::Contains(int32_t x, int32_t y) const
{
    auto it = std::partition_point(m_boxes.begin(), m_boxes.end(), [y](const Box& b) { return b.Bottom <= y; });
    for (; it != m_boxes.end() && it->Top <= y; ++it)
        if (it->Left <= x && x < it->Right)
            return true;
    return false;
}

TRect Region::Bounds() const
{
    if (m_boxes.empty())
        return TRect{};
    TRect r{m_boxes.front().Left, m_boxes.front().Top, m_boxes.front().Right, m_boxes.back().Bottom};
    for (const Box& b : m_boxes) {
        r.Left = std::min(r.Left, b.Left);
        r.Right = std::max(r.Right, b.Right);
    }
    return r;
}

int64_t Region::Area() const
{
    int64_t area = 0;
    for (const Box& b : m_boxes)
        area += (int64_t{b.Right} - b.Left) * (int64_t{b.Bottom} - b.Top);
    return area;
}

bool Region::SelfCheck() const
{
    size_t bandStart = 0;
    for (size_t k = 0; k < m_boxes.size(); ++k) {
        const Box& b = m_boxes[k];
        if (b.Left >= b.Right || b.Top >= b.Bottom)
            return false;
        if (k == 0)
            continue;
        const Box& p = m_boxes[k - 1];
        if (b.Top == p.Top) {  // same band
            if (b.Bottom != p.Bottom || b.Left <= p.Right)
                return false;
            continue;
        }
        // A new band starts at k; the previous one is bandStart .. k - 1.
        if (b.Top < p.Bottom)
            return false;
        const size_t end = BandEnd(m_boxes, k);
        if (b.Top == p.Bottom && end - k == k - bandStart &&
            std::equal(m_boxes.begin() + bandStart, m_boxes.begin() + k, m_boxes.begin() + k,
                       [](const Box& x, const Box& y) { return x.Left == y.Left && x.Right == y.Right; }))
            return false;  // touching bands with equal spans must have been merged
        bandStart = k;
    }
    return true;
}
