#include "graphics/draw.h"

#include <algorithm>
#include <cstring>

namespace {

// The part of srcRect that lies in src and lands in dst, as a source rectangle and the
// destination corner it goes to. Empty when nothing is copied.
struct Placement {
    TRect source;
    int32_t x = 0;
    int32_t y = 0;
    bool empty = true;
};

Placement Place(const Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, const TRect& srcRect)
{
    // 64-bit: the offsets of a far-away rectangle must not wrap.
    int64_t l = std::max<int64_t>(srcRect.Left, 0);
    int64_t t = std::max<int64_t>(srcRect.Top, 0);
    int64_t r = std::min<int64_t>(srcRect.Right, src.Width());
    int64_t b = std::min<int64_t>(srcRect.Bottom, src.Height());
    const int64_t offX = int64_t{dx} - srcRect.Left;
    const int64_t offY = int64_t{dy} - srcRect.Top;
    l = std::max(l, -offX);
    t = std::max(t, -offY);
    r = std::min(r, dst.Width() - offX);
    b = std::min(b, dst.Height() - offY);
    Placement p;
    if (l >= r || t >= b)
        return p;
    p.source = TRect{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
                     static_cast<int32_t>(b)};
    p.x = static_cast<int32_t>(l + offX);
    p.y = static_cast<int32_t>(t + offY);
    p.empty = false;
    return p;
}

}  // namespace

void CopyRect(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, const TRect& srcRect)
{
    const Placement p = Place(dst, dx, dy, src, srcRect);
    if (p.empty)
        return;
    const int32_t h = RectHeight(p.source);
    const size_t bytes = 3 * static_cast<size_t>(RectWidth(p.source));
    // Within one bitmap a copy downward must go bottom-up so that no source row is
    // overwritten before it is read; memmove handles the overlap inside a row.
    const bool bottomUp = &dst == &src && p.y > p.source.Top;
    for (int32_t k = 0; k < h; ++k) {
        const int32_t row = bottomUp ? h - 1 - k : k;
        std::memmove(dst.Row(p.y + row) + 3 * p.x, src.Row(p.source.Top + row) + 3 * p.source.Left, bytes);
    }
}

void DrawTransparent(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, TColor transparent)
{
    const Placement p = Place(dst, dx, dy, src, src.Bounds());
    if (p.empty)
        return;
    if (&dst == &src) {
        const Bitmap copy = src;
        DrawTransparent(dst, dx, dy, copy, transparent);
        return;
    }
    const uint8_t b = GetBValue(transparent), g = GetGValue(transparent), r = GetRValue(transparent);
    const int32_t w = RectWidth(p.source);
    for (int32_t row = 0; row < RectHeight(p.source); ++row) {
        const uint8_t* s = src.Row(p.source.Top + row) + 3 * p.source.Left;
        uint8_t* d = dst.Row(p.y + row) + 3 * p.x;
        for (int32_t x = 0; x < w; ++x, s += 3, d += 3) {
            if (s[0] == b && s[1] == g && s[2] == r)
                continue;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

namespace {

// Floor modulo, for grid origins left of or above the rectangle.
int64_t FloorMod(int64_t a, int64_t m)
{
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

}  // namespace

void Tile(Bitmap& dst, const TRect& r, const Bitmap& tile, TPoint origin)
{
    if (tile.Empty())
        return;
    const TRect inside = IntersectRect(r, dst.Bounds());
    if (IsRectEmpty(inside))
        return;
    const auto [left, top, right, bottom] = inside;
    if (&dst == &tile) {
        const Bitmap copy = tile;
        Tile(dst, r, copy, origin);
        return;
    }
    const int32_t tw = tile.Width();
    const int32_t th = tile.Height();
    const int32_t startX = static_cast<int32_t>(FloorMod(int64_t{left} - origin.X, tw));
    const int32_t startY = static_cast<int32_t>(FloorMod(int64_t{top} - origin.Y, th));
    // Build the first tile-height rows by copying pieces of tile rows, then repeat whole
    // rows: every later row equals the row one tile height above it.
    const int32_t firstRows = std::min(th, bottom - top);
    for (int32_t k = 0; k < firstRows; ++k) {
        const uint8_t* s = tile.Row((startY + k) % th);
        uint8_t* d = dst.Row(top + k) + 3 * left;
        int32_t x = left;
        int32_t tx = startX;
        while (x < right) {
            const int32_t n = std::min(tw - tx, right - x);
            std::memcpy(d, s + 3 * tx, 3 * static_cast<size_t>(n));
            d += 3 * n;
            x += n;
            tx = 0;
        }
    }
    const size_t bytes = 3 * static_cast<size_t>(right - left);
    for (int32_t y = top + firstRows; y < bottom; ++y)
        std::memcpy(dst.Row(y) + 3 * left, dst.Row(y - th) + 3 * left, bytes);
}
