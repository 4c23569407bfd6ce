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