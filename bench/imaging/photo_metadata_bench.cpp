// Reading a photo's date and title for its caption: a small JPEG with EXIF, IPTC and XMP,
// and the same followed by 20 MB of picture data, of which only the first 4 MiB are read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "imaging/module/module_decoders.h"
#include "imaging/photo_metadata.h"

namespace {

std::vector<uint8_t> Fixture()
{
    const auto path = std::filesystem::path(BENCH_SOURCE_DIR) / "tests/imaging/fixtures/metadata/photo-date-title.jpg";
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_ReadPhotoMetadata(benchmark::State& state)
{
    imaging::UseDecoderModule(&imaging::module::LinkedDecoderModule());
    std::vector<uint8_t> bytes = Fixture();
    bytes.resize(bytes.size() + static_cast<size_t>(state.range(0)), 0x55);
    for (auto _ : state) {
        imaging::PhotoMetadata m = imaging::ReadPhotoMetadata(bytes);
        benchmark::DoNotOptimize(m.title.data());
    }
}
BENCHMARK(BM_ReadPhotoMetadata)->Arg(0)->Arg(20 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
