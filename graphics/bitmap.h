#pragma once
// A 24-bit device-independent bitmap: bytes blue, green, red; rows top-down; each row
// padded to a multiple of 4 bytes. Stands in for the platform's pf24bit TBitmap and its
// scan lines. A QImage (Format_BGR888) can wrap Bits() without a copy.
//
// A value type with one owner; copying copies the pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/color.h"
#include "graphics/rect.h"

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int32_t width, int32_t height) { SetSize(width, height); }

    // Resizes to width x height (negative sizes count as 0); every pixel becomes black.
    void SetSize(int32_t width, int32_t height);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool Empty() const { return m_width <= 0 || m_height <= 0; }
    // Bytes per row, a multiple of 4.
    int32_t Stride() const { return m_stride; }
    TRect Bounds() const { return TRect{0, 0, m_width, m_height}; }

    uint8_t* Bits() { return m_bits.data(); }
    const uint8_t* Bits() const { return m_bits.data(); }
    // Row y, 0 <= y < Height(): 3 * Width() bytes B, G, R.
    uint8_t* Row(int32_t y) { return m_bits.data() + static_cast<size_t>(y) * m_stride; }
    const uint8_t* Row(int32_t y) const { return m_bits.data() + static_cast<size_t>(y) * m_stride; }

    // The pixel as a TColor (0x00BBGGRR). The point must lie inside.
    TColor Pixel(int32_t x, int32_t y) const
    {
        const uint8_t* p = Row(y) + 3 * x;
        return RGB(p[2], p[1], p[0]);
    }
    void SetPixel(int32_t x, int32_t y, TColor c)
    {
        uint8_t* p = Row(y) + 3 * x;
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
    }

    // Fills the part of r that lies inside the bitmap with c.
    void FillRect(const TRect& r, TColor c);
    void Fill(TColor c) { FillRect(Bounds(), c); }

    friend bool operator==(const Bitmap& a, const Bitmap& b);

    // Bytes allocated past the last row: Bits() + Stride() * Height() + kSlack is still
    // readable, so a pixel can be read as one 4-byte word anywhere.
    static constexpr size_t kSlack = 4;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    std::vector<uint8_t> m_bits;
};
