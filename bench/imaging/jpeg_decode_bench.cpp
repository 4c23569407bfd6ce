// Decoding a 24-megapixel (6000 x 4000) JPEG, the size of a camera picture, as the
// slideshow does it before each picture. The picture is made here with libjpeg: smooth
// gradients with fine texture, so that it compresses like a photograph, not like a flat fill.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "imaging/format_registry.h"

namespace {

std::vector<uint8_t> MakeJpeg(int width, int height, int quality)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    uint32_t noise = 12345;
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>(noise >> 28);  // 0..15
            row[3 * x] = static_cast<uint8_t>((x * 255 / width + n) & 0xFF);
            row[3 * x + 1] = static_cast<uint8_t>((y * 255 / height + n) & 0xFF);
            row[3 * x + 2] = static_cast<uint8_t>(((x + y) / 40 * 37 + n) & 0xFF);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

void BM_DecodeJpeg6000x4000(benchmark::State& state)
{
    static const std::vector<uint8_t> jpeg = MakeJpeg(6000, 4000, 90);
    for (auto _ : state) {
        imaging::Picture p = imaging::DecodePicture(jpeg, "jpg");
        benchmark::DoNotOptimize(p.Pixels.Bits());
    }
    state.counters["MB"] = static_cast<double>(jpeg.size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_DecodeJpeg6000x4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
