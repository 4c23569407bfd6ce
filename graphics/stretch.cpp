// The stretched copy, fast path. Each axis is mapped once per call into a table: for
// every destination column (row) that lies inside dst and is drawn from src, the source
// column (row) that the rule gives it. Those columns form one contiguous run, so a copy
// is a loop over destination rows with either a memcpy per row (same width, not
// mirrored) or a gather through the column table. A destination row with the same source
// row as the one above is a copy of that row. stretch_reference.cpp holds the rule pixel
// by pixel.
#include "graphics/stretch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "graphics/draw.h"
#include "graphics/masked_copy.h"
#include "graphics/reference.h"
#include "graphics/row_gather.h"

namespace {

// Destination coordinates begin .. end - 1 of one axis and, for each, its source
// coordinate. shift: the source is the destination moved by offset (equal extents, not
// mirrored), so a run can be copied with memcpy.
struct AxisMap {
    int32_t begin = 0;
    int32_t end = 0;
    std::vector<int32_t> source;
    bool shift = false;
    int32_t offset = 0;

    int32_t Size() const { return end - begin; }
    // The source runs backwards along a mirrored axis.
    int32_t SourceMin() const { return std::min(source.front(), source.back()); }
    int32_t SourceMax() const { return std::max(source.front(), source.back()); }
};

// Maps one axis of a copy; false when no destination pixel of it is drawn. dlimit, slimit:
// the sizes of dst and src along the axis.
bool MapAxis(StretchAxis axis, const StretchSpan& span, int32_t dlimit, int32_t slimit, AxisMap& m)
{
    const int32_t pos = span.pos, ext = span.ext;
    const bool mirrored = ext < 0;
    const int64_t d = mirrored ? -int64_t{ext} : ext;
    // Indices whose destination pixel lies inside dst: pos + i, or pos - i when mirrored.
    int64_t i0, i1;
    if (mirrored) {
        i0 = std::max<int64_t>(0, int64_t{pos} - dlimit + 1);
        i1 = std::min<int64_t>(d, int64_t{pos} + 1);
    } else {
        i0 = std::max<int64_t>(0, -int64_t{pos});
        i1 = std::min<int64_t>(d, int64_t{dlimit} - pos);
    }
    // Of those, the run drawn from src.
    auto source = [&](int64_t i) { return StretchSourcePixel(axis, span, static_cast<int32_t>(i), slimit); };
    while (i0 < i1 && source(i0) < 0)
        ++i0;
    while (i0 < i1 && source(i1 - 1) < 0)
        --i1;
    if (i0 >= i1)
        return false;
    // Kept in ascending destination order.
    m.source.resize(static_cast<size_t>(i1 - i0));
    for (int64_t i = i0; i < i1; ++i)
        m.source[static_cast<size_t>(mirrored ? i1 - 1 - i : i - i0)] = source(i);
    if (mirrored) {
        m.begin = static_cast<int32_t>(pos - (i1 - 1));
        m.end = static_cast<int32_t>(pos - i0 + 1);
    } else {
        m.begin = static_cast<int32_t>(pos + i0);
        m.end = static_cast<int32_t>(pos + i1);
    }
    m.shift = !mirrored && d == span.sext;
    m.offset = m.source.front() - m.begin;
    return true;
}

// Calls f(y0, y1, first, last) for every band of the clip region that meets the
// rectangle, bands in ascending order: rows y0 .. y1 - 1 (cut to the rectangle) hold the
// boxes first .. last - 1, whose x ranges still have to be cut to the rectangle.
template <class F>
void ForEachClipBand(const Region& clip, int32_t top, int32_t bottom, F&& f)
{
    const std::vector<Region::Box>& boxes = clip.Boxes();
    // Bands are ordered and do not overlap, so Bottom never decreases along the boxes.
    auto it = std::partition_point(boxes.begin(), boxes.end(),
                                   [top](const Region::Box& b) { return b.Bottom <= top; });
    while (it != boxes.end() && it->Top < bottom) {
        auto bandEnd = it;
        while (bandEnd != boxes.end() && bandEnd->Top == it->Top)
            ++bandEnd;
        f(std::max(it->Top, top), std::min(it->Bottom, bottom), it, bandEnd);
        it = bandEnd;
    }
}

// memcpy for the short runs that bars, blinds and speckles are made of: a call to the
// library per 5-pixel span costs more than the copy. Short runs are two overlapping
// moves of the largest width that fits.
inline void CopyBytes(uint8_t* d, const uint8_t* s, size_t n)
{
    auto move = [d, s, n](auto word) {
        std::memcpy(&word, s, sizeof word);
        decltype(word) last;
        std::memcpy(&last, s + n - sizeof word, sizeof word);
        std::memcpy(d, &word, sizeof word);
        std::memcpy(d + n - sizeof word, &last, sizeof last);
    };
    struct Bytes16 {
        uint64_t a, b;
    };
    if (n > 32)
        std::memcpy(d, s, n);
    else if (n >= 16)
        move(Bytes16{});
    else if (n >= 8)
        move(uint64_t{});
    else if (n >= 4)
        move(uint32_t{});
    else
        for (size_t i = 0; i < n; ++i)
            d[i] = s[i];
}

class RowCopier {
public:
    RowCopier(const AxisMap& mx, int32_t sourceWidth) : m_mx(mx), m_offsets(Offsets(mx)),
        m_gather(m_offsets, 3 * static_cast<uint32_t>(sourceWidth))
    {
    }

    // The whole run, written from d on.
    void CopyRun(uint8_t* d, const uint8_t* srcRow) const
    {
        if (m_mx.shift)
            std::memcpy(d, srcRow + 3 * static_cast<size_t>(m_mx.begin + m_mx.offset),
                        3 * static_cast<size_t>(m_mx.Size()));
        else
            m_gather.Run(d, srcRow);
    }

    // Destination columns x0 .. x1 - 1 of one row from the source row.
    void Copy(uint8_t* dstRow, const uint8_t* srcRow, int32_t x0, int32_t x1) const
    {
        uint8_t* d = dstRow + 3 * static_cast<size_t>(x0);
        if (m_mx.shift)
            CopyBytes(d, srcRow + 3 * static_cast<size_t>(x0 + m_mx.offset), 3 * static_cast<size_t>(x1 - x0));
        else if (x0 == m_mx.begin && x1 == m_mx.end)
            m_gather.Run(d, srcRow);
        else
            m_gather.Part(d, srcRow, static_cast<size_t>(x0 - m_mx.begin), static_cast<size_t>(x1 - m_mx.begin));
    }

private:
    static std::vector<uint32_t> Offsets(const AxisMap& mx)
    {
        std::vector<uint32_t> offsets;
        if (!mx.shift) {
            offsets.resize(mx.source.size());
            for (size_t k = 0; k < mx.source.size(); ++k)
                offsets[k] = 3 * static_cast<uint32_t>(mx.source[k]);
        }
        return offsets;
    }

    const AxisMap& m_mx;
    const std::vector<uint32_t> m_offsets;  // 3 * source column; a row is < 2^32 bytes
    const RowGather m_gather;
};

// A band of a clip region is drawn through a mask when it has at least this many spans
// and spans times rows: building the mask costs about one pass over the band's width.
constexpr std::ptrdiff_t kMaskedSpans = 8;
constexpr std::ptrdiff_t kMaskedBoxRows = 32;

// Writes the mapped rectangle row by row. bottomUp: rows in descending order. inPlace:
// from is dst and a row may be its own source, whose new pixels are then made aside first
// (the other source rows are not yet overwritten, by the caller's choice of order). A row with
// the same source row as the row written just before is a copy of that row.
void CopyRows(Bitmap& dst, const Bitmap& from, const AxisMap& mx, const AxisMap& my, const Region* clip,
              bool bottomUp, bool inPlace)
{
    const RowCopier copier(mx, from.Width());
    if (clip) {
        std::vector<uint8_t> mask;
        ForEachClipBand(*clip, my.begin, my.end, [&](int32_t y0, int32_t y1, auto first, auto last) {
            // Spans cut to the copy's columns.
            auto left = [&](auto b) { return std::max(b->Left, mx.begin); };
            auto right = [&](auto b) { return std::min(b->Right, mx.end); };
            while (first != last && right(first) <= left(first))
                ++first;
            while (last != first && right(last - 1) <= left(last - 1))
                --last;
            if (first == last)
                return;
            const auto spans = last - first;
            if (mx.shift && spans >= kMaskedSpans && (y1 - y0) * spans >= kMaskedBoxRows) {
                // Many narrow spans on several rows: a mask of the band, then one masked
                // pass per row over the band's width.
                const int32_t x0 = left(first), x1 = right(last - 1);
                mask.assign(3 * static_cast<size_t>(x1 - x0), 0);
                for (auto b = first; b != last; ++b)
                    if (left(b) < right(b))
                        std::fill(mask.begin() + 3 * (left(b) - x0), mask.begin() + 3 * (right(b) - x0), 0xFF);
                for (int32_t y = y0; y < y1; ++y)
                    MaskedCopyRow(dst.Row(y) + 3 * static_cast<size_t>(x0),
                                  from.Row(my.source[y - my.begin]) + 3 * static_cast<size_t>(x0 + mx.offset),
                                  mask.data(), mask.size());
                return;
            }
            for (int32_t y = y0; y < y1; ++y) {
                uint8_t* d = dst.Row(y);
                const uint8_t* s = from.Row(my.source[y - my.begin]);
                for (auto b = first; b != last; ++b)
                    if (left(b) < right(b))
                        copier.Copy(d, s, left(b), right(b));
            }
        });
        return;
    }
    const size_t first = 3 * static_cast<size_t>(mx.begin);
    const size_t rowBytes = 3 * static_cast<size_t>(mx.Size());
    std::vector<uint8_t> aside;  // a row written from itself is first made here
    if (inPlace)
        aside.resize(rowBytes);
    const int32_t n = my.Size();
    for (int32_t step = 0; step < n; ++step) {
        const int32_t k = bottomUp ? n - 1 - step : step;
        const int32_t y = my.begin + k;
        const int32_t previous = bottomUp ? k + 1 : k - 1;
        if (step > 0 && my.source[previous] == my.source[k]) {
            std::memcpy(dst.Row(y) + first, dst.Row(my.begin + previous) + first, rowBytes);
            continue;
        }
        const uint8_t* source = from.Row(my.source[k]);
        if (inPlace && my.source[k] == y) {
            // Build the row's new pixels aside from the row itself, then put them in.
            copier.CopyRun(aside.data(), source);
            std::memcpy(dst.Row(y) + first, aside.data(), rowBytes);
            continue;
        }
        copier.Copy(dst.Row(y), source, mx.begin, mx.end);
    }
}

}  // namespace

void StretchCopy(Bitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                 const Bitmap& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                 const Region* clip)
{
    if (graphics::UseReferencePaths()) {
        StretchCopyReference(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, clip);
        return;
    }
    const StretchSpan across{dx, dw, sx, sw}, down{dy, dh, sy, sh};
    if (dst.Empty() || !StretchSpanDraws(across) || !StretchSpanDraws(down))
        return;
    AxisMap mx, my;
    if (!MapAxis(StretchAxis::Horizontal, across, dst.Width(), src.Width(), mx) ||
        !MapAxis(StretchAxis::Vertical, down, dst.Height(), src.Height(), my))
        return;

    if (!clip && mx.shift && my.shift) {  // a plain copy; CopyRect handles overlap itself
        CopyRect(dst, mx.begin, my.begin, src,
                 TRect{mx.SourceMin(), my.SourceMin(), mx.SourceMax() + 1, my.SourceMax() + 1});
        return;
    }

    const bool overlap = &src == &dst && mx.SourceMin() < mx.end && mx.begin <= mx.SourceMax() &&
                         my.SourceMin() < my.end && my.begin <= my.SourceMax();
    if (!overlap) {
        CopyRows(dst, src, mx, my, clip, false, false);
        return;
    }
    // Within one bitmap the copy must act as if the whole source was read first. Without
    // a clip, when every row takes its source from at or above itself (or at or below),
    // going bottom-up (top-down) reaches each source row before it is overwritten; only a
    // row that is its own source needs a copy of itself first.
    if (!clip) {
        bool fromAbove = true, fromBelow = true;
        for (int32_t k = 0; k < my.Size(); ++k) {
            fromAbove = fromAbove && my.source[k] <= my.begin + k;
            fromBelow = fromBelow && my.source[k] >= my.begin + k;
        }
        if (fromAbove || fromBelow) {
            CopyRows(dst, dst, mx, my, nullptr, fromAbove, true);
            return;
        }
    }
    const TRect part{mx.SourceMin(), my.SourceMin(), mx.SourceMax() + 1, my.SourceMax() + 1};
    Bitmap snapshot(RectWidth(part), RectHeight(part));
    CopyRect(snapshot, 0, 0, src, part);
    for (int32_t& s : mx.source)
        s -= part.Left;
    for (int32_t& s : my.source)
        s -= part.Top;
    mx.offset -= part.Left;
    CopyRows(dst, snapshot, mx, my, clip, false, false);
}

void DrawThroughRegion(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, const Region& clip)
{
    StretchCopy(dst, dx, dy, src.Width(), src.Height(), src, 0, 0, src.Width(), src.Height(), &clip);
}
