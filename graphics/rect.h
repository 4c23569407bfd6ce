#pragma once
// Integer rectangles and points in pixel coordinates: origin top-left, y downward,
// right and bottom edges exclusive. Stand in for the platform's TRect / TPoint.
#include <cstdint>

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return TRect{left, top, right, bottom};
}

inline int32_t RectWidth(const TRect& r) { return r.Right - r.Left; }
inline int32_t RectHeight(const TRect& r) { return r.Bottom - r.Top; }
inline bool IsRectEmpty(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

// IntersectRect: the pixels a and b share; an empty intersection is (0, 0, 0, 0).
inline TRect IntersectRect(const TRect& a, const TRect& b)
{
    const TRect r{a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top,
                  a.Right < b.Right ? a.Right : b.Right, a.Bottom < b.Bottom ? a.Bottom : b.Bottom};
    return IsRectEmpty(r) ? TRect{} : r;
}
