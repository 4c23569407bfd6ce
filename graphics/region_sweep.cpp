// Regions built from many rectangles in one pass: the rectangles' edges are compressed
// to indices, sorted into events by row, and swept top to bottom over a coverage count per
// cell, so thousands of rectangles cost one sort and their output, not one union each.
#include "graphics/region.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/region_bands.h"

using namespace region_bands;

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
    return Checked(std::move(region));
}

Region Region::IntersectionOfUnions(std::span<const TRect> a, std::span<const TRect> b)
{
    Region region;
    const std::span<const TRect> sets[] = {a, b};
    region.m_boxes = SweepRects(sets);
    return Checked(std::move(region));
}
