// One 1920 x 1080 frame of the vertical, corner, centre and quarter copies (18..57), the
// fade and the pivots (118..122) and the pushes (128..135), through the show control's
// renderer, beside one plain frame copy. Each effect runs at P = 25, 50 and 75; compare
// the median of the three with BM_FrameCopy for the effect's ratio to a copy.
#include <benchmark/benchmark.h>

#include <random>

#include "graphics/bitmap.h"
#include "graphics/stretch.h"
#include "transitions/effect_renderer.h"

namespace {

constexpr int32_t W = 1920, H = 1080;

Bitmap Noise(uint32_t seed)
{
    Bitmap b(W, H);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < 3 * W; ++x)
            b.Row(y)[x] = static_cast<uint8_t>(rng());
    return b;
}

void BM_FrameCopy(benchmark::State& state)
{
    const Bitmap src = Noise(1);
    Bitmap dst(W, H);
    for (auto _ : state) {
        StretchCopy(dst, 0, 0, W, H, src, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);

// Renders the frames at P and P + 1 in turn, so that every iteration renders one frame.
void BM_Effect(benchmark::State& state)
{
    static const Bitmap oldPicture = Noise(2), newPicture = Noise(3);
    EffectRenderer renderer(oldPicture, newPicture, static_cast<int32_t>(state.range(0)));
    const int32_t p = static_cast<int32_t>(state.range(1));
    int32_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.Frame(p + (k++ & 1)).Bits());
        benchmark::ClobberMemory();
    }
}

void EffectArgs(benchmark::internal::Benchmark* b)
{
    for (int32_t n = 18; n <= 57; ++n)
        for (int32_t p : {25, 50, 75})
            b->Args({n, p});
    for (int32_t n : {118, 119, 120, 121, 122, 128, 129, 130, 131, 132, 133, 134, 135})
        for (int32_t p : {25, 50, 75})
            b->Args({n, p});
}
BENCHMARK(BM_Effect)->Apply(EffectArgs)->ArgNames({"effect", "P"})->Unit(benchmark::kMillisecond);

}  // namespace
