// Every effect 1..150 at every progress with Step 1, 4 and 100, on the smallest and the
// skewed sizes and on two screen-like ones, through the show control's renderer. What
// it looks for is what a sanitizer sees (a division by zero, a read or write outside a
// bitmap, an endless loop) and that every transition still ends on the new picture.
//
// The small sizes take every progress; the two large ones a stride of it plus the
// progress values next to the ends and the middle, which keeps the sweep within a
// couple of minutes under the sanitizers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/random.h"
#include "transitions/effect_catalogue.h"
#include "transitions/effect_renderer.h"

namespace {

// Pictures without flat areas, different from each other at every pixel.
Bitmap Pattern(int32_t w, int32_t h, uint32_t salt)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u) ^ salt;
            b.SetPixel(x, y, RGB(v & 0xFF, (v >> 8) & 0xFF, (salt & 1) ? 0x80 : 0x00));
        }
    return b;
}

std::vector<int32_t> EveryProgress()
{
    std::vector<int32_t> all;
    for (int32_t p = 0; p <= 100; ++p)
        all.push_back(p);
    return all;
}

std::vector<int32_t> SomeProgress()
{
    std::vector<int32_t> some = {0, 1, 2, 3, 49, 50, 51, 97, 98, 99, 100};
    for (int32_t p = 5; p < 97; p += 9)
        some.push_back(p);
    return some;
}

void Sweep(int32_t w, int32_t h, const std::vector<int32_t>& progress)
{
    const Bitmap old = Pattern(w, h, 0x5A5A5A), pic = Pattern(w, h, 0xA5A5A5 | 1);
    platform::Rng().Pin(20261212);
    for (int32_t step : {1, 4, 100})
        for (int32_t n = 1; n <= kEffectCount; ++n) {
            SCOPED_TRACE(::testing::Message() << "effect " << n << " step " << step << " size " << w << "x" << h);
            EffectRenderer renderer(old, pic, n, step);
            for (int32_t p : progress) {
                const Bitmap& frame = renderer.Frame(p);
                ASSERT_EQ(frame.Width(), w);
                ASSERT_EQ(frame.Height(), h);
            }
            EXPECT_TRUE(renderer.Frame(100) == pic);
        }
    platform::Rng().Unpin();
}

TEST(EffectSweep, OnePixel) { Sweep(1, 1, EveryProgress()); }
TEST(EffectSweep, WideSliver) { Sweep(7, 3, EveryProgress()); }
TEST(EffectSweep, TallSliver) { Sweep(3, 7, EveryProgress()); }
TEST(EffectSweep, Landscape) { Sweep(640, 480, SomeProgress()); }
TEST(EffectSweep, Portrait) { Sweep(480, 640, SomeProgress()); }

}  // namespace
