#pragma once
// Pictures and frame checks shared by the effect tests: an old picture of one plain
// colour, a new picture whose pixels encode their coordinates, and the comparison of a
// rendered frame with "the new picture inside this region, the old one elsewhere".
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/region.h"

namespace effect_frames {

inline constexpr TColor kOld = RGB(1, 2, 3);

// New-picture pixel (x, y): red = x low byte, green = 0x80 | x high bits, blue = y low
// byte. Never equal to kOld (its green lacks 0x80).
inline Bitmap CoordinatePicture(int32_t w, int32_t h)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB(x & 0xFF, 0x80 | ((x >> 8) & 0x7F), y & 0xFF));
    return b;
}

inline Bitmap Plain(int32_t w, int32_t h, TColor c)
{
    Bitmap b(w, h);
    b.Fill(c);
    return b;
}

// The pixels of frame that show picture (the same colour at the same place), as a region.
inline Region ShownPixels(const Bitmap& frame, const Bitmap& picture)
{
    std::vector<TRect> runs;
    for (int32_t y = 0; y < frame.Height(); ++y) {
        const uint8_t* f = frame.Row(y);
        const uint8_t* p = picture.Row(y);
        int32_t x = 0;
        while (x < frame.Width()) {
            auto same = [&](int32_t i) { return f[3 * i] == p[3 * i] && f[3 * i + 1] == p[3 * i + 1] && f[3 * i + 2] == p[3 * i + 2]; };
            if (!same(x)) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < frame.Width() && same(x))
                ++x;
            runs.push_back(TRect{start, y, x, y + 1});
        }
    }
    return Region::FromRects(runs);
}

// The frame shows picture exactly on region (cut to the frame) and the plain old colour
// kOld everywhere else.
inline ::testing::AssertionResult ShowsNewOn(const Bitmap& frame, const Bitmap& picture, const Region& region)
{
    const Region inside = region.Intersect(Region::FromRect(frame.Bounds()));
    const Region shown = ShownPixels(frame, picture);
    if (!(shown == inside))
        return ::testing::AssertionFailure() << "the new picture shows on " << shown.Area() << " pixels within "
                                             << "bounds (" << shown.Bounds().Left << ", " << shown.Bounds().Top
                                             << ", " << shown.Bounds().Right << ", " << shown.Bounds().Bottom
                                             << "), expected " << inside.Area() << " within (" << inside.Bounds().Left
                                             << ", " << inside.Bounds().Top << ", " << inside.Bounds().Right << ", "
                                             << inside.Bounds().Bottom << ")";
    // Every pixel that does not show the new picture must show the old one.
    for (int32_t y = 0; y < frame.Height(); ++y)
        for (int32_t x = 0; x < frame.Width(); ++x)
            if (frame.Pixel(x, y) != kOld && frame.Pixel(x, y) != picture.Pixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is neither old nor new";
    return ::testing::AssertionSuccess();
}

}  // namespace effect_frames
