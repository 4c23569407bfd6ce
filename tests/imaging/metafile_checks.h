#pragma once
// Checks of played metafiles against the pixels their records call for.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/rect.h"
#include "imaging/picture.h"

namespace imaging_test {

// What a picture should hold: white, with these rectangles painted over it in order.
struct Paint {
    TRect rect;
    TColor color;
};

inline void ExpectPainted(const imaging::Picture& p, const std::vector<Paint>& paints, const std::string& what)
{
    int wrong = 0;
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x) {
            TColor expected = clWhite;
            for (const Paint& paint : paints)
                if (x >= paint.rect.Left && x < paint.rect.Right && y >= paint.rect.Top && y < paint.rect.Bottom)
                    expected = paint.color;
            if (p.Pixels.Pixel(x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << p.Pixels.Pixel(x, y)
                              << ", expected " << expected;
        }
}

// The smallest rectangle holding every pixel that is not white.
inline TRect InkBounds(const imaging::Picture& p)
{
    TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x)
            if (p.Pixels.Pixel(x, y) != clWhite)
                r = TRect{std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
    return r;
}

inline int CountColor(const imaging::Picture& p, TColor c)
{
    int n = 0;
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x)
            n += p.Pixels.Pixel(x, y) == c;
    return n;
}

}  // namespace imaging_test
