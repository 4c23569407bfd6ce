// JPEG XL through libjxl, which turns the picture as its header's orientation says. An
// animation shows its first frame. The input is never closed: when the decoder asks for
// more, the file has ended early.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/interleaved.h"
#include "imaging/picture_builder.h"

namespace imaging {

namespace {

// A JPEG XL picture can be coded in next to nothing (a flat one in a few bytes whatever its
// size), and libjxl still spends several bytes a pixel and seconds on a large one. Up to
// kFreePixels any file may claim; beyond, the file must hold a byte for every 16 pixels
// (half a bit a pixel: real photos take more, lossless or not).
constexpr int64_t kFreePixels = 24'000'000;

void CheckBytesForSize(int64_t width, int64_t height, size_t bytes)
{
    if (width * height > kFreePixels + 16 * static_cast<int64_t>(bytes))
        Fail("Invalid JPEG XL data: too short for a " + std::to_string(width) + " x " + std::to_string(height) +
             " picture");
}

}  // namespace

bool SniffJxl(std::span<const uint8_t> data)
{
    const JxlSignature signature = JxlSignatureCheck(data.data(), data.size());
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

namespace {

// libjxl hands the picture out in pieces of rows, in any order and from several threads at
// once; they are gathered here into bands of whole rows, which go to the builder in order,
// so that only the bands being filled are held, never the whole picture.
class RowGatherer {
public:
    RowGatherer(PictureBuilder& builder, size_t width, size_t height, size_t channels)
        : m_builder(builder), m_width(width), m_height(height), m_channels(channels)
    {
    }

    static void Take(void* opaque, size_t x, size_t y, size_t count, const void* pixels)
    {
        static_cast<RowGatherer*>(opaque)->Put(x, y, count, static_cast<const uint8_t*>(pixels));
    }

    // False when a piece could not be kept (out of memory): the picture is incomplete.
    bool Complete() const { return !m_failed && m_nextBand * kBandRows >= m_height; }

private:
    static constexpr size_t kBandRows = 64;
    struct Band {
        std::vector<uint8_t> pixels;
        size_t filled = 0;
    };

    void Put(size_t x, size_t y, size_t count, const uint8_t* pixels)
    {
        std::lock_guard lock(m_mutex);
        if (m_failed || y >= m_height || x >= m_width || count > m_width - x || y / kBandRows < m_nextBand)
            return;
        try {
            const size_t index = y / kBandRows;
            Band& band = m_bands[index];
            if (band.pixels.empty())
                band.pixels.resize(BandSize(index) * m_width * m_channels);
            std::memcpy(band.pixels.data() + ((y % kBandRows) * m_width + x) * m_channels, pixels,
                        count * m_channels);
            band.filled += count;
            // Whole bands go to the builder in order.
            for (auto next = m_bands.find(m_nextBand);
                 next != m_bands.end() && next->second.filled == BandSize(m_nextBand) * m_width;
                 next = m_bands.find(++m_nextBand)) {
                for (size_t row = 0; row < BandSize(m_nextBand); ++row)
                    m_builder.AddRow(next->second.pixels.data() + row * m_width * m_channels,
                                     static_cast<int>(m_channels), ChannelOrder::Rgb);
                m_bands.erase(next);
            }
        } catch (...) {
            // Not thrown through the library: the decode is reported as failed afterwards.
            m_failed = true;
        }
    }

    size_t BandSize(size_t index) const { return std::min(kBandRows, m_height - index * kBandRows); }

    PictureBuilder& m_builder;
    size_t m_width, m_height, m_channels;
    std::mutex m_mutex;
    std::map<size_t, Band> m_bands;
    size_t m_nextBand = 0;
    bool m_failed = false;
};

}  // namespace

Picture DecodeJxl(const DecodeSource& source)
{
    if (!SniffJxl(source.data))
        Fail(JxlSignatureCheck(source.data.data(), source.data.size()) == JXL_SIG_NOT_ENOUGH_BYTES
                 ? "Truncated JPEG XL data"
                 : "Invalid JPEG XL signature");
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    JxlThreadParallelRunnerPtr runner =
        JxlThreadParallelRunnerMake(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    if (!decoder || !runner ||
        JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), source.data.data(), source.data.size()) != JXL_DEC_SUCCESS)
        Fail("Invalid JPEG XL data: the decoder cannot start");

    JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::optional<PictureBuilder> builder;
    std::optional<RowGatherer> gatherer;
    for (;;) {
        switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_NEED_MORE_INPUT:
            Fail("Truncated JPEG XL data");
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                Fail("Invalid JPEG XL data: no header");
            // Orientations 5 to 8 stand the stored picture on its side; libjxl turns it.
            const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
            const uint32_t width = turned ? info.ysize : info.xsize, height = turned ? info.xsize : info.ysize;
            // The size from the header, checked before anything is decoded.
            CheckPictureSize("JPEG XL", width, height);
            CheckBytesForSize(width, height, source.data.size());
            const bool alpha = info.alpha_bits != 0;
            format.num_channels = alpha ? 4 : 3;
            builder.emplace("JPEG XL", RowShape{width, height, alpha}, source.fit);
            gatherer.emplace(*builder, width, height, format.num_channels);
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            if (!gatherer || JxlDecoderSetImageOutCallback(decoder.get(), &format, RowGatherer::Take,
                                                           &*gatherer) != JXL_DEC_SUCCESS)
                Fail("Invalid JPEG XL data: unexpected picture size");
            break;
        case JXL_DEC_FULL_IMAGE:
            if (!gatherer->Complete())
                Fail("Invalid JPEG XL data: the picture cannot be kept");
            return builder->Finish();
        case JXL_DEC_SUCCESS:
            Fail("Invalid JPEG XL data: no picture");
        default:
            Fail("Invalid JPEG XL data");
        }
    }
}

}  // namespace imaging
