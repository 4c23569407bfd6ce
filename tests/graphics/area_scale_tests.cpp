#include "graphics/area_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

Bitmap Checkerboard(int32_t w, int32_t h)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    return b;
}

// The exact area average of channel c (0 blue, 1 green, 2 red) at destination (x, y).
double ReferenceAverage(const Bitmap& src, int32_t dw, int32_t dh, int32_t x, int32_t y, int c)
{
    const double sx = static_cast<double>(src.Width()) / dw, sy = static_cast<double>(src.Height()) / dh;
    const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
    double sum = 0;
    for (int32_t j = static_cast<int32_t>(y0); j < src.Height() && j < y1; ++j) {
        const double wy = std::min<double>(j + 1, y1) - std::max<double>(j, y0);
        for (int32_t i = static_cast<int32_t>(x0); i < src.Width() && i < x1; ++i) {
            const double wx = std::min<double>(i + 1, x1) - std::max<double>(i, x0);
            sum += wx * wy * src.Row(j)[3 * i + c];
        }
    }
    return sum / (sx * sy);
}

// Where dropping rows and columns gives pure black and white, the area gives grey.
TEST(AreaScale, OnePixelCheckerboardShrinksToGrey)
{
    // An uneven box holds at most one pixel's area more of one colour than of the other.
    struct Case {
        int32_t sw, sh, dw, dh;
        int tolerance;
    } const cases[] = {
        {64, 64, 32, 32, 1},   // 2:1 exactly
        {64, 48, 16, 12, 1},   // 4:1
        {60, 40, 25, 17, 24},  // 2.4:1 and 2.35:1, boxes of 5.6 pixels
        {301, 7, 1, 1, 1},     // everything into one pixel
    };
    for (const Case& c : cases) {
        const Bitmap out = AreaScale(Checkerboard(c.sw, c.sh), c.dw, c.dh);
        ASSERT_EQ(out.Width(), c.dw);
        ASSERT_EQ(out.Height(), c.dh);
        for (int32_t y = 0; y < c.dh; ++y)
            for (int32_t x = 0; x < c.dw; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(out.Row(y)[3 * x + ch], 127.5, c.tolerance)
                        << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << x << "," << y;
    }
}

// Random pictures against the plain definition, shrinking and enlarging, each channel
// within one level; a flat colour stays exactly that colour.
TEST(AreaScale, MatchesTheAreaAverage)
{
    std::mt19937 rng(7);
    struct Case {
        int32_t sw, sh, dw, dh;
    } const cases[] = {{40, 30, 13, 11}, {17, 23, 17, 23}, {9, 5, 20, 7}, {255, 3, 64, 2}, {1, 1, 3, 2}};
    for (const Case& c : cases) {
        Bitmap src(c.sw, c.sh), flat(c.sw, c.sh);
        for (int32_t y = 0; y < c.sh; ++y)
            for (int32_t x = 0; x < c.sw; ++x)
                src.SetPixel(x, y, static_cast<TColor>(rng() & 0xFFFFFF));
        flat.Fill(RGB(201, 3, 77));
        const Bitmap out = AreaScale(src, c.dw, c.dh), flatOut = AreaScale(flat, c.dw, c.dh);
        for (int32_t y = 0; y < c.dh; ++y)
            for (int32_t x = 0; x < c.dw; ++x) {
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(out.Row(y)[3 * x + ch], ReferenceAverage(src, c.dw, c.dh, x, y, ch), 1.0)
                        << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << x << "," << y;
                EXPECT_EQ(flatOut.Pixel(x, y), RGB(201, 3, 77));
            }
    }
}

}  // namespace
