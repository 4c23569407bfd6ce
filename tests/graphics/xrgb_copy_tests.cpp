#include "graphics/xrgb_copy.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "test_bitmaps.h"

namespace {

constexpr uint32_t kUntouched = 0x12345678u;

// Every pixel of a random bitmap, widened over every rectangle of a few shapes: what the
// vector paths do for whole groups and the plain loop for the tail must be the one rule,
// and nothing outside the rectangle, moved by (dx, dy), is written.
TEST(XrgbCopy, WidensEveryPixelOfTheRectangleAndNothingElse)
{
    std::mt19937 rng(24);
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{33, 5}, std::pair{70, 4}}) {
        Bitmap source(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t i = 0; i < 3 * w; ++i)
                source.Row(y)[i] = static_cast<uint8_t>(rng());
        const struct {
            TRect r;
            int32_t dx, dy;
        } cases[] = {{source.Bounds(), 0, 0}, {TRect{1, 0, w, h}, 2, 1}, {TRect{0, h - 1, w - 1, h}, 0, 0},
                     {TRect{-4, -2, w + 9, h + 3}, 1, 2}, {TRect{w / 2, 0, w / 2, h}, 0, 0}};
        for (const auto& c : cases) {
            const int32_t dw = w + 3, dh = h + 3;
            std::vector<uint32_t> dest(static_cast<size_t>(dw) * dh, kUntouched);
            CopyToXrgb(source, c.r, reinterpret_cast<uint8_t*>(dest.data()), dw * sizeof(uint32_t), c.dx, c.dy);
            for (int32_t y = 0; y < dh; ++y)
                for (int32_t x = 0; x < dw; ++x) {
                    const int32_t sx = x - c.dx, sy = y - c.dy;
                    const bool inside = sx >= std::max(c.r.Left, 0) && sx < std::min(c.r.Right, w) &&
                                        sy >= std::max(c.r.Top, 0) && sy < std::min(c.r.Bottom, h);
                    const TColor p = inside ? source.Pixel(sx, sy) : 0;
                    const uint32_t want = inside ? 0xFF000000u | GetRValue(p) << 16 | GetGValue(p) << 8 | GetBValue(p)
                                                 : kUntouched;
                    ASSERT_EQ(dest[static_cast<size_t>(y) * dw + x], want)
                        << w << "x" << h << " at " << x << "," << y << " rect " << c.r.Left << "," << c.r.Top;
                }
        }
    }
}

}  // namespace
