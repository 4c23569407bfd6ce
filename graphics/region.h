#pragma once
// Clip regions: sets of pixels kept as y-x banded half-open rectangles. Stands in for
// the platform's HRGN (CreateRectRgn, CreateRoundRectRgn, CreatePolygonRgn with winding
// fill, CombineRgn, OffsetRgn). A Region is a value with one owner: nothing to delete.
//
// The pixel rules of the platform (measured, see the file comment of region.cpp) decide
// edge pixels: polygons by the pixel's top-left corner, rounded rectangles one pixel
// short on the right and bottom, inverted rectangles normalised by swapping.
#include <cassert>
#include <cstdint>
#include <climits>
#include <span>
#include <vector>

#include "graphics/rect.h"

// How a polygon whose edges cross itself or nest is filled: every point the outline winds
// around (WINDING), or every point with an odd number of edges on either side (ALTERNATE).
enum class PolyFill { Alternate, Winding };

class Region {
public:
    // A half-open box: Left <= x < Right, Top <= y < Bottom.
    using Box = TRect;

    Region() = default;  // empty

    static Region FromRect(const TRect& r);            // CreateRectRgn (normalised)
    static Region FromRects(std::span<const TRect> rects);  // union of many, built in one pass
    // FromRects(a) intersected with FromRects(b), built in the same one pass.
    static Region IntersectionOfUnions(std::span<const TRect> a, std::span<const TRect> b);
    static Region RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t ellipseWidth, int32_t ellipseHeight);  // CreateRoundRectRgn
    static Region Polygon(std::span<const TPoint> points);  // CreatePolygonRgn, WINDING
    // CreatePolyPolygonRgn: counts[i] points of points form figure i, each closed. Only
    // rows firstRow <= y < endRow are built, so a shape far larger than the picture it is
    // drawn into costs no more than that picture's rows.
    static Region PolyPolygon(std::span<const TPoint> points, std::span<const int32_t> counts, PolyFill fill,
                              int32_t firstRow = INT32_MIN, int32_t endRow = INT32_MAX);

    Region Union(const Region& other) const;        // RGN_OR
    Region Intersect(const Region& other) const;    // RGN_AND
    Region Xor(const Region& other) const;          // RGN_XOR
    Region Subtract(const Region& other) const;     // RGN_DIFF
    void Offset(int32_t dx, int32_t dy);            // OffsetRgn

    bool IsEmpty() const { return m_boxes.empty(); }
    bool Contains(int32_t x, int32_t y) const;  // O(log boxes)
    // The number of boxes in the bands that reach into rows top <= y < bottom: what an
    // intersection with a shape of those rows walks.
    size_t BoxesInRows(int32_t top, int32_t bottom) const;
    TRect Bounds() const;
    int64_t Area() const;
    // The boxes in y-x banded order: sorted by band, then by x; boxes of one band share
    // Top and Bottom, do not touch or overlap; vertically adjacent bands with equal spans
    // are merged.
    const std::vector<Box>& Boxes() const { return m_boxes; }
    // Checks the banding invariant; tests call it after every operation.
    bool SelfCheck() const;

    friend bool operator==(const Region&, const Region&) = default;
    friend class RegionProbe;

private:
    // Debug builds check the invariant after every operation, as pixman does: a broken
    // region stops the program where it was made, not frames later as wrong pixels.
    static Region Checked(Region region)
    {
        assert(region.SelfCheck());
        return region;
    }

    std::vector<Box> m_boxes;
};

// Looks pixels up in a region one after another, as a line or a letter visits them: each
// lookup starts from the band of the last one and gallops over neighbouring boxes, so
// pixels near each other cost a few steps even in a region of millions of boxes. The
// region must outlive the probe and stay as it is.
class RegionProbe {
public:
    explicit RegionProbe(const Region& region) : m_boxes(region.m_boxes) {}
    bool Contains(int32_t x, int32_t y);

private:
    const std::vector<Region::Box>& m_boxes;
    size_t m_band = 0;    // the first box of the band last looked up in
    size_t m_offset = 0;  // where in its band the last lookup ended
};
