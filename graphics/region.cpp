// Regions as y-x banded boxes, kept the way pixman and GDI keep them.
//
// A region is a vector of half-open boxes (Left <= x < Right, Top <= y < Bottom) sorted
// into bands. A band is a maximal run of boxes with the same Top and Bottom; its boxes
// are sorted by Left and neither overlap nor touch (Right < next Left). Bands are sorted
// by Top and do not overlap (a band's Top >= the previous band's Bottom). Two bands that
// touch (Top == previous Bottom) hold different spans: touching bands with equal spans
// are merged into one. No box is empty. With these rules every set of pixels has exactly
// one representation, so comparing the box vectors compares the sets. SelfCheck tests
// the rules; debug builds run it after every operation, and so do the tests.
//
// Every builder produces its rows in ascending order through BandWriter (region_bands.h),
// which merges a band into the one above when both hold the same spans. The set operations
// here sweep both operands band by band: between two consecutive band edges of either
// operand both have fixed spans, which are combined by one sweep over their x edges. The
// rectangle sweep lives in region_sweep.cpp, the polygon and rounded-rectangle rasterisers
// in region_shapes.cpp.
#include "graphics/region.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include "graphics/region_bands.h"

using namespace region_bands;

namespace {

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
    // Bands of one operand above the other's first band add nothing to an intersection,
    // nor does b take anything from a there: a small shape against a large clip costs the
    // clip's bands in the shape's rows, not all of them.
    auto firstBelow = [](const std::vector<Box>& boxes, const std::vector<Box>& other) {
        return other.empty() ? boxes.size() : RowStart(boxes, other.front().Top);
    };
    if constexpr (op == Op::And)
        ia = firstBelow(a, b);
    if constexpr (op == Op::And || op == Op::Diff)
        ib = firstBelow(b, a);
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

}  // namespace

Region Region::FromRect(const TRect& r)
{
    const TRect n = Normalised(r);
    Region region;
    if (n.Left < n.Right && n.Top < n.Bottom)
        region.m_boxes.push_back(n);
    return Checked(std::move(region));
}

Region Region::Union(const Region& other) const
{
    Region r;
    r.m_boxes = Combine<Op::Or>(m_boxes, other.m_boxes);
    return Checked(std::move(r));
}

Region Region::Intersect(const Region& other) const
{
    Region r;
    r.m_boxes = Combine<Op::And>(m_boxes, other.m_boxes);
    return Checked(std::move(r));
}

Region Region::Xor(const Region& other) const
{
    Region r;
    r.m_boxes = Combine<Op::Xor>(m_boxes, other.m_boxes);
    return Checked(std::move(r));
}

Region Region::Subtract(const Region& other) const
{
    Region r;
    r.m_boxes = Combine<Op::Diff>(m_boxes, other.m_boxes);
    return Checked(std::move(r));
}

void Region::Offset(int32_t dx, int32_t dy)
{
    for (Box& b : m_boxes) {
        b.Left += dx;
        b.Right += dx;
        b.Top += dy;
        b.Bottom += dy;
    }
    assert(SelfCheck());
}

bool Region::Contains(int32_t x, int32_t y) const { return RegionProbe(*this).Contains(x, y); }

namespace {

// The first index from `from` on (at most end) where pred turns false, pred being true
// for a prefix of [0, end): steps of 1, 2, 4... forward, then a binary search in the last
// one. Costs the logarithm of the distance, not of the whole range.
template <typename Pred>
size_t GallopForward(const std::vector<Box>& boxes, size_t from, size_t end, Pred pred)
{
    size_t low = from, step = 1;
    while (low < end && pred(boxes[low])) {
        const size_t next = std::min(end, low + step);
        if (next == end || !pred(boxes[next]))
            return static_cast<size_t>(std::partition_point(boxes.begin() + static_cast<std::ptrdiff_t>(low + 1),
                                                            boxes.begin() + static_cast<std::ptrdiff_t>(next), pred) -
                                       boxes.begin());
        low = next;
        step *= 2;
    }
    return low;
}

// The same backward: the first index where pred turns false, knowing it lies in
// [begin, from] (pred(boxes[from]) is false or from is the end).
template <typename Pred>
size_t GallopBackward(const std::vector<Box>& boxes, size_t begin, size_t from, Pred pred)
{
    size_t high = from, step = 1;
    while (high > begin && !pred(boxes[high - 1])) {
        const size_t next = high - begin > step ? high - step : begin;
        if (next == begin || pred(boxes[next - 1]))
            return static_cast<size_t>(std::partition_point(boxes.begin() + static_cast<std::ptrdiff_t>(next),
                                                            boxes.begin() + static_cast<std::ptrdiff_t>(high - 1), pred) -
                                       boxes.begin());
        high = next;
        step *= 2;
    }
    return high;
}

}  // namespace

bool RegionProbe::Contains(int32_t x, int32_t y)
{
    const size_t n = m_boxes.size();
    // The first box reaching below row y: its band holds y when any does.
    auto above = [y](const Box& b) { return b.Bottom <= y; };
    size_t band = std::min(m_band, n);
    band = band < n && above(m_boxes[band]) ? GallopForward(m_boxes, band, n, above)
                                            : GallopBackward(m_boxes, 0, band, above);
    m_band = band;
    if (band == n || m_boxes[band].Top > y)
        return false;
    // Within the band, the first box not wholly left of x: from where the last lookup found
    // its box in its band, since neighbouring bands tend to hold alike boxes.
    const int32_t top = m_boxes[band].Top;
    auto left = [top, x](const Box& b) { return b.Top == top && b.Right <= x; };
    const size_t start = std::min(band + m_offset, n);
    const size_t at = start < n && left(m_boxes[start]) ? GallopForward(m_boxes, start, n, left)
                                                        : GallopBackward(m_boxes, band, start, left);
    m_offset = at - band;
    return at < n && m_boxes[at].Top == top && m_boxes[at].Left <= x;
}

size_t Region::BoxesInRows(int32_t top, int32_t bottom) const
{
    const size_t first = RowStart(m_boxes, top);
    const auto end = std::partition_point(m_boxes.begin() + static_cast<std::ptrdiff_t>(first), m_boxes.end(),
                                          [bottom](const Box& b) { return b.Top < bottom; });
    return static_cast<size_t>(end - m_boxes.begin()) - first;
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
    return BandsAreValid(m_boxes);
}

bool region_bands::BandsAreValid(std::span<const Box> boxes)
{
    size_t bandStart = 0;
    for (size_t k = 0; k < boxes.size(); ++k) {
        const Box& b = boxes[k];
        if (b.Left >= b.Right || b.Top >= b.Bottom)
            return false;
        if (k == 0)
            continue;
        const Box& p = boxes[k - 1];
        if (b.Top == p.Top) {  // same band
            if (b.Bottom != p.Bottom || b.Left <= p.Right)
                return false;
            continue;
        }
        // A new band starts at k; the previous one is bandStart .. k - 1.
        if (b.Top < p.Bottom)
            return false;
        const size_t end = BandEnd(boxes, k);
        if (b.Top == p.Bottom && end - k == k - bandStart &&
            std::equal(boxes.begin() + bandStart, boxes.begin() + k, boxes.begin() + k,
                       [](const Box& x, const Box& y) { return x.Left == y.Left && x.Right == y.Right; }))
            return false;  // touching bands with equal spans must have been merged
        bandStart = k;
    }
    return true;
}