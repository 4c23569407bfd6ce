// The smooth zoomed copy that moves a standing picture: exact where it should copy, the
// bilinear mix everywhere else, and nothing outside its rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/bilinear_zoom.h"

namespace {

Bitmap Noise(int32_t w, int32_t h, uint32_t seed)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 3 * w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            b.Row(y)[x] = static_cast<uint8_t>(seed >> 24);
        }
    return b;
}

// The rule in doubles: destination pixel centres mapped into the source, whose pixel centres
// are whole, clamped to its edge, and the four pixels around mixed by distance.
double Reference(const Bitmap& s, const ZoomWindow& w, int32_t dx, int32_t dy, int32_t channel)
{
    const auto coordinate = [](double start, double step, int32_t i, int32_t length) {
        return std::clamp(start + (i + 0.5) * step - 0.5, 0.0, double(length - 1));
    };
    const double sx = coordinate(w.Left, w.Step, dx, s.Width()), sy = coordinate(w.Top, w.Step, dy, s.Height());
    const int32_t x0 = int32_t(sx), y0 = int32_t(sy);
    const int32_t x1 = std::min(x0 + 1, s.Width() - 1), y1 = std::min(y0 + 1, s.Height() - 1);
    const double fx = sx - x0, fy = sy - y0;
    const auto at = [&](int32_t x, int32_t y) { return double(s.Row(y)[3 * x + channel]); };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

}  // namespace

// A window of the destination's size at whole coordinates is a plain copy, byte for byte.
TEST(BilinearZoom, WholeStepsCopyExactly)
{
    const Bitmap source = Noise(37, 23, 1);
    for (const auto& [left, top] : {std::pair{0, 0}, {3, 0}, {0, 5}, {7, 2}}) {
        Bitmap dest(30, 18);
        BilinearZoom(dest, dest.Bounds(), source, ZoomWindow{double(left), double(top), 1});
        for (int32_t y = 0; y < 18; ++y)
            for (int32_t x = 0; x < 30; ++x)
                ASSERT_EQ(dest.Pixel(x, y), source.Pixel(x + left, y + top)) << left << "," << top << " at " << x << "," << y;
    }
}

// Enlarging as a picture's zoom does, at fractional places, shrinking, and windows reaching
// past the source's edges: every byte within one and a half levels of the exact mix (places
// are kept to 1/256 of a pixel, and each of the two passes rounds), on noise, whose
// neighbours differ by up to 255.
TEST(BilinearZoom, FollowsTheBilinearMix)
{
    const Bitmap source = Noise(41, 29, 7);
    const ZoomWindow cases[] = {
        {0.25, 0.75, 1},             // a quarter and three quarters of a pixel
        {0, 0, 1 / 1.05},            // the zoom's first steps
        {2.4, 1.3, 1 / 1.15},        // the most the zoom reaches, off the corner
        {5.9, 3.1, 1 / 1.1},
        {-3.5, -2.25, 0.8},          // beyond the top-left edge
        {30.5, 20.5, 0.9},           // beyond the bottom-right edge
        {0.5, 0.5, 1.6},             // shrinking
    };
    for (const ZoomWindow& w : cases) {
        Bitmap dest(33, 21);
        BilinearZoom(dest, dest.Bounds(), source, w);
        for (int32_t y = 0; y < dest.Height(); ++y)
            for (int32_t x = 0; x < dest.Width(); ++x)
                for (int32_t k = 0; k < 3; ++k)
                    ASSERT_NEAR(dest.Row(y)[3 * x + k], Reference(source, w, x, y, k), 1.5)
                        << "window " << w.Left << "," << w.Top << " step " << w.Step << " at " << x << "," << y;
    }
}

// A hard edge moved by a quarter pixel shows as a column a quarter of the way between its
// two sides: the motion is smooth, not stepped to whole pixels.
TEST(BilinearZoom, QuarterPixelMoveMixesTheEdgeColumn)
{
    Bitmap source(8, 2);
    source.FillRect(TRect{4, 0, 8, 2}, RGB(200, 200, 200));
    Bitmap dest(8, 2);
    BilinearZoom(dest, dest.Bounds(), source, ZoomWindow{0.25, 0, 1});
    EXPECT_EQ(dest.Pixel(2, 0), RGB(0, 0, 0));
    EXPECT_EQ(dest.Pixel(3, 0), RGB(50, 50, 50));
    EXPECT_EQ(dest.Pixel(4, 0), RGB(200, 200, 200));
}

// Only the rectangle's part inside the destination is drawn; what cannot be drawn draws
// nothing.
TEST(BilinearZoom, DrawsOnlyItsRectangle)
{
    const Bitmap source = Noise(10, 10, 3);
    const TColor kept = RGB(1, 2, 3);
    struct Case {
        TRect r;
        ZoomWindow w;
        const Bitmap* src;
    } const cases[] = {
        {TRect{3, 2, 9, 7}, {0, 0, 1}, &source},
        {TRect{-4, -3, 5, 4}, {1.5, 0.5, 0.9}, &source},  // sticks out of the destination
        {TRect{0, 0, 12, 10}, {0, 0, std::numeric_limits<double>::quiet_NaN()}, &source},
        {TRect{0, 0, 12, 10}, {0, 0, 0}, &source},
    };
    for (const Case& c : cases) {
        Bitmap dest(12, 10);
        dest.Fill(kept);
        BilinearZoom(dest, c.r, *c.src, c.w);
        const bool draws = c.w.Step > 0;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                const bool inside = draws && x >= c.r.Left && x < c.r.Right && y >= c.r.Top && y < c.r.Bottom;
                if (!inside) {
                    ASSERT_EQ(dest.Pixel(x, y), kept) << x << "," << y;
                }
            }
        if (c.r.Left == 3) {  // the plain case lands at the rectangle's corner
            EXPECT_EQ(dest.Pixel(3, 2), source.Pixel(0, 0));
        }
    }
    Bitmap dest(4, 4);
    dest.Fill(kept);
    BilinearZoom(dest, dest.Bounds(), Bitmap(), ZoomWindow{});
    EXPECT_EQ(dest.Pixel(0, 0), kept);
    // A one-pixel source fills the rectangle with its colour.
    Bitmap dot(1, 1);
    dot.SetPixel(0, 0, RGB(9, 99, 199));
    BilinearZoom(dest, dest.Bounds(), dot, ZoomWindow{0, 0, 0.25});
    EXPECT_EQ(dest.Pixel(3, 3), RGB(9, 99, 199));
}
