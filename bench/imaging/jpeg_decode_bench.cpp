// Decoding a 24-megapixel (6000 x 4000) JPEG, the size of a camera picture, as the
// slideshow does it before each picture, and preparing it for a screen. The picture is
// made here with libjpeg: smooth gradients with fine texture, so that it compresses like a
// photograph, not like a flat fill.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>

#include "graphics/area_scale.h"
#include "graphics/stretch.h"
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

// Preparing that picture for a 1920 x 1080 screen with SmoothScaling=1, side by side with
// today's way (full decode, rows and columns dropped) and with ImageMagick's fastest way
// (`convert -define jpeg:size=` with `-resize`, writing nowhere), process start included.
constexpr int32_t kScreenWidth = 1920, kScreenHeight = 1080;

const std::vector<uint8_t>& CameraJpeg()
{
    static const std::vector<uint8_t> jpeg = MakeJpeg(6000, 4000, 90);
    return jpeg;
}

void BM_PrepareSmooth(benchmark::State& state)
{
    for (auto _ : state) {
        imaging::Picture p = imaging::DecodePicture(CameraJpeg(), "jpg", {}, {kScreenWidth, kScreenHeight});
        const imaging::FittedSize fit = imaging::FitInto(6000, 4000, kScreenWidth, kScreenHeight);
        Bitmap fitted = AreaScale(p.Pixels, fit.width, fit.height);
        benchmark::DoNotOptimize(fitted.Bits());
    }
}
BENCHMARK(BM_PrepareSmooth)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PrepareDroppingRows(benchmark::State& state)
{
    for (auto _ : state) {
        imaging::Picture p = imaging::DecodePicture(CameraJpeg(), "jpg");
        const imaging::FittedSize fit = imaging::FitInto(6000, 4000, kScreenWidth, kScreenHeight);
        Bitmap fitted(fit.width, fit.height);
        StretchCopy(fitted, 0, 0, fit.width, fit.height, p.Pixels, 0, 0, p.Width(), p.Height());
        benchmark::DoNotOptimize(fitted.Bits());
    }
}
BENCHMARK(BM_PrepareDroppingRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ImageMagickConvert(benchmark::State& state)
{
    const std::string file = "/tmp/imagesaver-bench-camera-" + std::to_string(::getpid()) + ".jpg";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(CameraJpeg().data(), 1, CameraJpeg().size(), out);
        std::fclose(out);
    }
    const std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
    const std::string command = "convert -define jpeg:size=" + size + " '" + file + "' -resize " + size + " null:";
    // The processor time convert takes (all its threads), to set beside our CPU column.
    auto childCpuMs = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    const double before = childCpuMs();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ImageMagick's convert failed");
            break;
        }
    }
    state.counters["convert_cpu_ms"] = (childCpuMs() - before) / static_cast<double>(state.iterations());
    std::remove(file.c_str());
}
BENCHMARK(BM_ImageMagickConvert)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
