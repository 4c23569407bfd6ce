// Turning a 24-megapixel (6000 x 4000) camera picture upright, as the decoders do for a
// photo taken with the camera held sideways (EXIF orientation 6) or upside down (3).
#include <benchmark/benchmark.h>

#include "imaging/orientation.h"

namespace {

void BM_ApplyOrientation(benchmark::State& state)
{
    imaging::Picture picture = imaging::NewPicture("bench", 6000, 4000);
    for (auto _ : state) {
        state.PauseTiming();
        imaging::Picture p = picture;
        state.ResumeTiming();
        imaging::ApplyOrientation(p, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(p.Pixels.Bits());
    }
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_ApplyOrientation)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
