#pragma once
// The one copy from the 24-bit paint buffer to a window's 32-bit pixels: blue, green, red
// and a fourth byte of 0xFF (a little-endian 0xFFRRGGBB word, what X11 and Wayland take
// for a 24-bit or opaque 32-bit surface). Widening the pixels inside the copy spares the
// window system a conversion of its own and a second pass over the frame.
#include <cstddef>
#include <cstdint>

#include "graphics/bitmap.h"
#include "graphics/rect.h"

// d[i] := 0xFF000000 | s[3i + 2] << 16 | s[3i + 1] << 8 | s[3i], for 0 <= i < n. The
// source may be read up to 4 bytes past its last pixel (Bitmap::kSlack allows it).
void WidenRowToXrgb(uint32_t* d, const uint8_t* s, size_t n);

// Copies the part of r that lies in source to the 32-bit image at dest (dest's row y at
// dest + y * destStride bytes), pixel (x, y) of source to (x + dx, y + dy) of dest. The
// caller sees that the target rectangle lies inside dest.
void CopyToXrgb(const Bitmap& source, const TRect& r, uint8_t* dest, size_t destStride, int32_t dx, int32_t dy);
