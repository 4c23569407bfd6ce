#pragma once
// Small bitmaps whose pixels say where they came from, and seeded random shapes.
#include <cstdint>
#include <random>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/rect.h"

// Pixel (x, y) holds red x, green y, blue tag: after a copy, each destination pixel
// names its source pixel. Sizes up to 255.
inline Bitmap Numbered(int32_t w, int32_t h, uint8_t tag = 1)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB(static_cast<uint8_t>(x), static_cast<uint8_t>(y), tag));
    return b;
}

// The red values (source columns) of row y, -1 where the pixel kept the colour `untouched`.
inline std::vector<int> SourceColumns(const Bitmap& b, int32_t y, TColor untouched)
{
    std::vector<int> out;
    for (int32_t x = 0; x < b.Width(); ++x)
        out.push_back(b.Pixel(x, y) == untouched ? -1 : GetRValue(b.Pixel(x, y)));
    return out;
}

// The green values (source rows) of column x, -1 where the pixel kept `untouched`.
inline std::vector<int> SourceRows(const Bitmap& b, int32_t x, TColor untouched)
{
    std::vector<int> out;
    for (int32_t y = 0; y < b.Height(); ++y)
        out.push_back(b.Pixel(x, y) == untouched ? -1 : GetGValue(b.Pixel(x, y)));
    return out;
}

inline int32_t Uniform(std::mt19937& rng, int32_t lo, int32_t hi)  // lo <= r <= hi
{
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

// A rectangle with corners anywhere in [lo, hi], possibly inverted or empty.
inline TRect RandomRect(std::mt19937& rng, int32_t lo, int32_t hi)
{
    return TRect{Uniform(rng, lo, hi), Uniform(rng, lo, hi), Uniform(rng, lo, hi), Uniform(rng, lo, hi)};
}

inline Bitmap RandomBitmap(std::mt19937& rng, int32_t w, int32_t h)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 3 * w; ++x)
            b.Row(y)[x] = static_cast<uint8_t>(rng());
    return b;
}
