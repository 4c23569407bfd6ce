#pragma once
// Unscaled copies between 24-bit bitmaps, as picture preparation and painting need them:
// a plain copy (Canvas.Draw / BitBlt SRCCOPY), a copy that leaves out one colour (a
// bitmap drawn with Transparent set), and tiling (a pattern brush, or TileDraw's grid).
// Everything is clipped to both bitmaps: nothing outside src is read, nothing outside dst
// is written. dst and src may be the same bitmap; the copy then behaves as if the whole
// source was read first.
#include <cstdint>

#include "graphics/bitmap.h"
#include "graphics/color.h"
#include "graphics/rect.h"

// Copies srcRect of src unscaled so that its top-left corner lands on (dx, dy).
void CopyRect(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, const TRect& srcRect);

// Copies all of src with its top-left corner at (dx, dy). Stands in for Canvas.Draw.
inline void Draw(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src)
{
    CopyRect(dst, dx, dy, src, src.Bounds());
}

// Like Draw, but pixels of src equal to `transparent` are left out: dst keeps what it
// had there. Stands in for drawing a bitmap whose TransparentColor is set.
void DrawTransparent(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, TColor transparent);

// Covers r (clipped to dst) with copies of tile laid on a grid whose cells start at
// origin + (i * tile width, j * tile height). A pattern brush is Tile(dst, r, tile,
// {0, 0}); TileDraw's rows and columns of copies starting at r's corner are
// Tile(dst, grid, tile, {r.Left, r.Top}) with grid covering the whole copies.
// An empty tile draws nothing.
void Tile(Bitmap& dst, const TRect& r, const Bitmap& tile, TPoint origin);
