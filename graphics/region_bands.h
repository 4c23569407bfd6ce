#pragma once
// The pieces every region builder shares: spans of one row, the writer that appends bands
// in ascending order and keeps the band invariant (see region.cpp), and the check of that
// invariant. Internal to graphics/region*.cpp and the region tests.
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "graphics/rect.h"

namespace region_bands {

using Box = TRect;  // Region::Box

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
inline void AppendSpan(std::vector<Span>& spans, int32_t left, int32_t right)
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
inline size_t BandEnd(std::span<const Box> boxes, size_t i)
{
    size_t e = i;
    while (e < boxes.size() && boxes[e].Top == boxes[i].Top)
        ++e;
    return e;
}

// Index of the first box of the first band reaching below row y (Bottom > y): the bands
// before it lie wholly above y.
inline size_t RowStart(std::span<const Box> boxes, int32_t y)
{
    return static_cast<size_t>(
        std::partition_point(boxes.begin(), boxes.end(), [y](const Box& b) { return b.Bottom <= y; }) - boxes.begin());
}

inline TRect Normalised(TRect r)
{
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

// Whether boxes follow the band invariant: no empty box; the boxes of a band share Top and
// Bottom and neither touch nor overlap; bands do not overlap; touching bands differ.
bool BandsAreValid(std::span<const Box> boxes);

}  // namespace region_bands
