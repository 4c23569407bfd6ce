// Playing metafiles: a clip-art drawing of a few hundred shapes and lines of text at its own
// size (about 1000 x 750 pixels), and a hostile drawing that asks for unbounded work, which
// must end with its error within the time shown here.
#include <benchmark/benchmark.h>

#include <cmath>

#include "imaging/format_registry.h"
#include "tests/imaging/metafile_writer.h"

namespace {

using namespace imaging_test;

Bytes Points16(const std::vector<std::pair<int, int>>& points)
{
    Bytes b;
    for (auto [x, y] : points)
        Put16(b, uint16_t(x)), Put16(b, uint16_t(y));
    return b;
}

// 26.46 cm x 19.84 cm: 1000 x 750 pixels on a 96 pixels per inch reference device.
Bytes ClipArt()
{
    EmfWriter w(0, 0, 26458, 19844);
    w.Record(38, {1, 0, 2, 0, RGB(0, 0, 128)}).Record(37, {1});
    for (int k = 0; k < 200; ++k) {
        w.Record(39, {2, 0, RGB(k * 37 % 256, k * 91 % 256, k * 13 % 256), 0}).Record(37, {2});
        std::vector<std::pair<int, int>> star;
        const int cx = 40 + k * 97 % 920, cy = 40 + k * 61 % 670;
        for (int p = 0; p < 50; ++p) {
            const double t = p * 2 * 3.14159265 / 50, r = p % 2 ? 35 : 14;
            star.emplace_back(cx + int(r * std::cos(t)), cy + int(r * std::sin(t)));
        }
        w.Record(86, {0, 0, 0, 0, 50}, Points16(star));
        w.Record(42, {cx - 60, cy - 20, cx + 60, cy + 20});
    }
    Bytes font;
    for (int32_t v : {-24, 0, 0, 0, 400})
        Put32(font, uint32_t(v));
    font.resize(92, 0);
    w.Record(82, {3}, font).Record(37, {3}).Record(18, {1});
    Bytes text;
    for (char16_t c : std::u16string(u"The quick brown fox jumps over the lazy dog"))
        Put16(text, c);
    for (int line = 0; line < 20; ++line)
        w.Record(84, {0, 0, 0, 0, 1, 0, 0, 20, 30 + 35 * line, 43, EmfWriter::After(17), 0, 0, 0, 0, 0, 0}, text);
    return w.File();
}

// A pen 200 pixels wide along zigzags of a thousand corners, over and over.
Bytes Hostile()
{
    EmfWriter w(0, 0, 2540, 1905);
    w.Record(95, {2, 0, 0, 0, 0, 0x10000, 200, 0, RGB(0, 0, 255), 0, 0}).Record(37, {2});
    std::vector<std::pair<int, int>> zigzag;
    for (int k = 0; k < 1000; ++k)
        zigzag.emplace_back(k % 96, k % 2 ? 0 : 72);
    const Bytes points = Points16(zigzag);
    for (int k = 0; k < 1000; ++k)
        w.Record(87, {0, 0, 0, 0, 1000}, points);
    return w.File();
}

void BM_PlayClipArt(benchmark::State& state)
{
    const Bytes file = ClipArt();
    for (auto _ : state)
        benchmark::DoNotOptimize(imaging::DecodePicture(file, "emf"));
}
BENCHMARK(BM_PlayClipArt)->Unit(benchmark::kMillisecond);

void BM_HostileEndsWithinItsBudget(benchmark::State& state)
{
    const Bytes file = Hostile();
    for (auto _ : state) {
        try {
            imaging::DecodePicture(file, "emf");
            state.SkipWithError("the hostile drawing played to its end");
        } catch (const imaging::DecodeError&) {
        }
    }
}
BENCHMARK(BM_HostileEndsWithinItsBudget)->Unit(benchmark::kMillisecond);

}  // namespace
