#include "graphics/bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

void Bitmap::SetSize(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Rows are padded to 4 bytes; 3 * width + 3 must still be an int32_t.
    const int64_t stride = (3 * static_cast<int64_t>(width) + 3) & ~int64_t{3};
    if (stride > std::numeric_limits<int32_t>::max())
        throw std::length_error("Bitmap too wide");
    const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (bytes > std::numeric_limits<size_t>::max() / 2)
        throw std::length_error("Bitmap too large");
    // A few bytes of slack past the last row let copy loops read a pixel as one 4-byte
    // word even at the very end of the pixels.
    m_bits.assign(static_cast<size_t>(bytes) + kSlack, 0);
    m_width = width;
    m_height = height;
    m_stride = static_cast<int32_t>(stride);
}

void Bitmap::FillRect(const TRect& r, TColor c)
{
    const TRect inside = IntersectRect(r, Bounds());
    if (IsRectEmpty(inside))
        return;
    const auto [left, top, right, bottom] = inside;
    const size_t bytes = 3 * static_cast<size_t>(right - left);
    uint8_t* first = Row(top) + 3 * left;
    for (int32_t x = 0; x < right - left; ++x) {
        first[3 * x] = GetBValue(c);
        first[3 * x + 1] = GetGValue(c);
        first[3 * x + 2] = GetRValue(c);
    }
    for (int32_t y = top + 1; y < bottom; ++y)
        std::memcpy(Row(y) + 3 * left, first, bytes);
}

bool operator==(const Bitmap& a, const Bitmap& b)
{
    if (a.m_width != b.m_width || a.m_height != b.m_height)
        return false;
    const size_t bytes = 3 * static_cast<size_t>(a.m_width);
    for (int32_t y = 0; y < a.m_height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), bytes) != 0)
            return false;
    return true;
}
