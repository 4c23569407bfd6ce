// Frame-sized copies and regions of the GDI-like layer, at 1920 x 1080.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/blur_fill.h"
#include "graphics/region.h"
#include "graphics/stretch.h"

namespace {

constexpr int32_t W = 1920, H = 1080;

Bitmap Noise(int32_t w, int32_t h)
{
    Bitmap b(w, h);
    std::mt19937 rng(1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 3 * w; ++x)
            b.Row(y)[x] = static_cast<uint8_t>(rng());
    return b;
}

std::vector<TRect> RandomRects(int n)
{
    std::mt19937 rng(2);
    std::uniform_int_distribution<int32_t> x(-50, W), y(-50, H), size(1, 200);
    std::vector<TRect> rects;
    for (int k = 0; k < n; ++k) {
        const int32_t l = x(rng), t = y(rng);
        rects.push_back(TRect{l, t, l + size(rng), t + size(rng)});
    }
    return rects;
}

// The bars effects' shape: full-width bands 5 pixels high, every other one.
std::vector<TRect> Bars(int n)
{
    std::vector<TRect> rects;
    for (int k = 0; k < n; ++k)
        rects.push_back(TRect{0, 10 * k % H, W - 3 * k, 10 * k % H + 5});
    return rects;
}

void Report(benchmark::State& state, int64_t pixels)
{
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * pixels * 3);
}

void BM_StretchCopySameSize(benchmark::State& state)
{
    const Bitmap src = Noise(W, H);
    Bitmap dst(W, H);
    for (auto _ : state) {
        StretchCopy(dst, 0, 0, W, H, src, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    Report(state, int64_t{W} * H);
}
BENCHMARK(BM_StretchCopySameSize)->Unit(benchmark::kMillisecond);

// 1280 x 720 enlarged to the full frame.
void BM_StretchCopyEnlarge(benchmark::State& state)
{
    const Bitmap src = Noise(1280, 720);
    Bitmap dst(W, H);
    for (auto _ : state) {
        StretchCopy(dst, 0, 0, W, H, src, 0, 0, 1280, 720);
        benchmark::ClobberMemory();
    }
    Report(state, int64_t{W} * H);
}
BENCHMARK(BM_StretchCopyEnlarge)->Unit(benchmark::kMillisecond);

// The squeeze of the push effects: the whole frame into three quarters of its width,
// within the same bitmap.
void BM_StretchCopySqueezeInPlace(benchmark::State& state)
{
    Bitmap screen = Noise(W, H);
    for (auto _ : state) {
        StretchCopy(screen, W / 4, 0, W - W / 4, H, screen, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    Report(state, int64_t{W - W / 4} * H);
}
BENCHMARK(BM_StretchCopySqueezeInPlace)->Unit(benchmark::kMillisecond);

void BM_StretchCopyMirrored(benchmark::State& state)
{
    const Bitmap src = Noise(W, H);
    Bitmap dst(W, H);
    for (auto _ : state) {
        StretchCopy(dst, W - 1, H - 1, -W, -H, src, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    Report(state, int64_t{W} * H);
}
BENCHMARK(BM_StretchCopyMirrored)->Unit(benchmark::kMillisecond);

void BM_DrawThroughRegion500Rects(benchmark::State& state)
{
    const Bitmap src = Noise(W, H);
    Bitmap dst(W, H);
    const Region clip = Region::FromRects(RandomRects(500));
    for (auto _ : state) {
        DrawThroughRegion(dst, 0, 0, src, clip);
        benchmark::ClobberMemory();
    }
    state.counters["boxes"] = static_cast<double>(clip.Boxes().size());
    Report(state, clip.Intersect(Region::FromRect(src.Bounds())).Area());
}
BENCHMARK(BM_DrawThroughRegion500Rects)->Unit(benchmark::kMillisecond);

void BM_DrawThroughRegion500Bars(benchmark::State& state)
{
    const Bitmap src = Noise(W, H);
    Bitmap dst(W, H);
    const Region clip = Region::FromRects(Bars(500));
    for (auto _ : state) {
        DrawThroughRegion(dst, 0, 0, src, clip);
        benchmark::ClobberMemory();
    }
    Report(state, clip.Area());
}
BENCHMARK(BM_DrawThroughRegion500Bars)->Unit(benchmark::kMillisecond);

void BM_RegionFromRects500(benchmark::State& state)
{
    const std::vector<TRect> rects = RandomRects(500);
    for (auto _ : state)
        benchmark::DoNotOptimize(Region::FromRects(rects));
}
BENCHMARK(BM_RegionFromRects500)->Unit(benchmark::kMicrosecond);

void BM_RegionFromBars500(benchmark::State& state)
{
    const std::vector<TRect> rects = Bars(500);
    for (auto _ : state)
        benchmark::DoNotOptimize(Region::FromRects(rects));
}
BENCHMARK(BM_RegionFromBars500)->Unit(benchmark::kMicrosecond);

// Random squares at half progress: a square of side 2d on every point of a grid of
// spacing d, about half of them present (some 2,300 overlapping squares).
void BM_RegionFromRandomSquares(benchmark::State& state)
{
    std::mt19937 rng(3);
    const int32_t d = 50 / 10 + H / 50;
    std::vector<TRect> rects;
    for (int32_t x = 0; x < W; x += d)
        for (int32_t y = 0; y < H; y += d)
            if (rng() % 100 < 50)
                rects.push_back(TRect{x - d, y - d, x + d, y + d});
    for (auto _ : state)
        benchmark::DoNotOptimize(Region::FromRects(rects));
    state.counters["rects"] = static_cast<double>(rects.size());
}
BENCHMARK(BM_RegionFromRandomSquares)->Unit(benchmark::kMicrosecond);

// The shapes of the curved and diagonal effects at frame size.
void BM_RegionTriangle(benchmark::State& state)
{
    const std::vector<TPoint> points{{0, 0}, {2 * W, 0}, {0, 2 * H}};
    for (auto _ : state)
        benchmark::DoNotOptimize(Region::Polygon(points));
}
BENCHMARK(BM_RegionTriangle)->Unit(benchmark::kMicrosecond);

void BM_RegionRoundRectCircle(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Region::RoundRect(W / 2 - 700, H / 2 - 700, W / 2 + 700, H / 2 + 700, 1400, 1400));
}
BENCHMARK(BM_RegionRoundRectCircle)->Unit(benchmark::kMicrosecond);

// For comparison: one union per rectangle, as the classic effects combine them.
void BM_RegionUnionOneByOne500(benchmark::State& state)
{
    const std::vector<TRect> rects = RandomRects(500);
    for (auto _ : state) {
        Region r;
        for (const TRect& q : rects)
            r = r.Union(Region::FromRect(q));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RegionUnionOneByOne500)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Bars added top to bottom, one union each: the bands are stacked without a sweep.
void BM_RegionUnionOneByOneBars500(benchmark::State& state)
{
    std::vector<TRect> rects;
    for (int k = 0; k < 500; ++k)
        rects.push_back(TRect{0, 2 * k, W - 3 * k, 2 * k + 1});
    for (auto _ : state) {
        Region r;
        for (const TRect& q : rects)
            r = r.Union(Region::FromRect(q));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RegionUnionOneByOneBars500)->Unit(benchmark::kMicrosecond);

// The blurred fill of a 1920 x 1080 screen from a 24-megapixel photo, landscape and
// portrait, and from the same photo decoded at a quarter of its sides (SmoothScaling=1
// reads a JPEG so for this screen).
void BM_BlurredFill(benchmark::State& state)
{
    static const Bitmap landscape = Noise(6000, 4000), portrait = Noise(4000, 6000), quarter = Noise(1500, 1000);
    const Bitmap* const pictures[] = {&landscape, &portrait, &quarter};
    const Bitmap& picture = *pictures[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(BlurredFill(picture, W, H));
}
BENCHMARK(BM_BlurredFill)->ArgName("24MP_landscape0_portrait1_quarter2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
