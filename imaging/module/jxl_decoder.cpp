// JPEG XL through libjxl. The stored picture is handed to the picture builder, which turns
// it as the header's orientation says. An animation shows its first frame. The input is
// never closed: when the decoder asks for more, the file has ended early.
#include <algorithm>
#include <cmath>
#include <exception>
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
#include "imaging/module/module_decoders.h"
#include "imaging/interleaved.h"
#include "imaging/picture_builder.h"

namespace imaging {

namespace {

// A JPEG XL picture can be coded in next to nothing (a flat one in a few bytes whatever its
// size), and libjxl still spends bytes a pixel and seconds on a large one, by how it was
// coded. Lossless pictures (kept in their own colours) cost some 13 bytes a pixel, so that
// 24 megapixels take over 300 MB: up to 4 MP any file may claim, beyond that the file must
// hold a byte for every 8 pixels (a bit a pixel). Lossy ones (in the codec's own colours)
// cost some 3 bytes a pixel, and a real photo takes a byte for every few pixels: up to
// 64 MP any may claim, beyond that a byte for every 16. Either keeps any file under 1 MB
// within 256 MB.
struct ByteRule {
    int64_t freePixels;
    int64_t pixelsPerByte;
};
constexpr ByteRule kLosslessRule{4'000'000, 8};
constexpr ByteRule kLossyRule{64'000'000, 16};

void CheckBytesForSize(const JxlBasicInfo& info, size_t bytes)
{
    const int64_t width = info.xsize, height = info.ysize;
    const ByteRule& rule = info.uses_original_profile ? kLosslessRule : kLossyRule;
    if (width * height > rule.freePixels + rule.pixelsPerByte * static_cast<int64_t>(bytes))
        Fail("Invalid JPEG XL data: too short for a " + std::to_string(width) + " x " + std::to_string(height) +
             " picture");
}

// The rows as libjxl gives them: pieces of rows, from several threads at once, group by
// group in roughly top-to-bottom order. They are gathered in bands of 8-bit rows, and each
// band goes to the builder once it is whole and every band above it has gone, so that only
// the bands in flight lie in memory rather than the whole picture. libjxl 0.7 streams its
// output only to a callback that takes floats; any other output keeps the whole picture in
// floats inside it (12 bytes a pixel). The floats are rounded as libjxl rounds its own 8-bit
// output, so the picture is the same.
class BandedRows {
public:
    BandedRows(PictureBuilder& builder, int32_t height, int channels)
        : m_builder(builder), m_width(builder.RowWidth()), m_height(height), m_channels(channels)
    {
    }

    // libjxl's callback, which must not throw through the library: a failure (memory) is
    // kept for Flush, and what comes after it is dropped.
    static void Take(void* self, size_t x, size_t y, size_t count, const void* pixels)
    {
        auto* rows = static_cast<BandedRows*>(self);
        try {
            rows->Put(x, y, count, static_cast<const float*>(pixels));
        } catch (...) {
            std::lock_guard lock(rows->m_mutex);
            if (!rows->m_failure)
                rows->m_failure = std::current_exception();
        }
    }

    // After the picture: the bands libjxl left unfinished (a damaged file) with their
    // missing pixels black, or the failure that stopped the rows.
    void Flush()
    {
        std::lock_guard lock(m_mutex);
        if (m_failure)
            std::rethrow_exception(m_failure);
        while (!m_bands.empty())
            Hand(m_bands.begin());
    }

private:
    static constexpr int32_t kBandRows = 64;
    struct Band {
        std::vector<uint8_t> rows;
        int64_t pixels = 0;  // given so far
    };

    int32_t RowsOf(int32_t band) const { return std::min(kBandRows, m_height - band * kBandRows); }

    void Put(size_t x, size_t y, size_t count, const float* pixels)
    {
        if (y >= static_cast<size_t>(m_height) || x >= static_cast<size_t>(m_width) ||
            count > static_cast<size_t>(m_width) - x)
            return;
        const int32_t index = static_cast<int32_t>(y) / kBandRows;
        uint8_t* out = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (index < m_next || m_failure)
                return;
            Band& band = m_bands[index];
            if (band.rows.empty())
                band.rows.resize(static_cast<size_t>(RowsOf(index)) * m_width * m_channels);
            out = band.rows.data() + ((y % kBandRows) * m_width + x) * m_channels;
        }
        // Other threads fill other pixels of the band, which stays until all are given.
        for (size_t i = 0, n = count * m_channels; i < n; ++i) {
            const float v = pixels[i];
            out[i] = static_cast<uint8_t>(std::lrintf((v > 0 ? (v < 1 ? v : 1) : 0) * 255));
        }
        std::lock_guard lock(m_mutex);
        auto band = m_bands.find(index);
        band->second.pixels += static_cast<int64_t>(count);
        for (band = m_bands.find(m_next);
             band != m_bands.end() && band->second.pixels >= static_cast<int64_t>(RowsOf(m_next)) * m_width;
             band = m_bands.find(m_next))
            Hand(band);
    }

    // The band to the builder, with the rows of the bands before it that never came.
    void Hand(std::map<int32_t, Band>::iterator band)
    {
        for (; m_next < band->first; ++m_next)
            for (int32_t r = RowsOf(m_next); r > 0; --r)
                m_builder.AddRow(nullptr, m_channels, ChannelOrder::Rgb);
        const size_t stride = static_cast<size_t>(m_width) * m_channels;
        for (int32_t r = 0; r < RowsOf(m_next); ++r)
            m_builder.AddRow(band->second.rows.data() + r * stride, m_channels, ChannelOrder::Rgb);
        ++m_next;
        m_bands.erase(band);
    }

    PictureBuilder& m_builder;
    const int32_t m_width, m_height;
    const int m_channels;
    std::mutex m_mutex;
    std::map<int32_t, Band> m_bands;  // by index, top to bottom
    int32_t m_next = 0;               // the next band for the builder
    std::exception_ptr m_failure;
};

}  // namespace

Picture module::DecodeJxl(const DecodeSource& source)
{
    if (!SniffJxl(source.data))
        Fail(JxlSignatureCheck(source.data.data(), source.data.size()) == JXL_SIG_NOT_ENOUGH_BYTES
                 ? "Truncated JPEG XL data"
                 : "Invalid JPEG XL signature");
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    JxlThreadParallelRunnerPtr runner =
        JxlThreadParallelRunnerMake(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    // The stored rows, top to bottom: the builder turns them, after fitting them into the box.
    if (!decoder || !runner ||
        JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS ||
        JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), source.data.data(), source.data.size()) != JXL_DEC_SUCCESS)
        Fail("Invalid JPEG XL data: the decoder cannot start");

    JxlPixelFormat format{3, JXL_TYPE_FLOAT, JXL_NATIVE_ENDIAN, 0};
    std::optional<PictureBuilder> builder;
    std::optional<BandedRows> rows;
    for (;;) {
        switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_NEED_MORE_INPUT:
            Fail("Truncated JPEG XL data");
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                Fail("Invalid JPEG XL data: no header");
            // The size from the header, checked before anything is decoded.
            CheckPictureSize("JPEG XL", info.xsize, info.ysize);
            CheckBytesForSize(info, source.data.size());
            const bool alpha = info.alpha_bits != 0;
            format.num_channels = alpha ? 4 : 3;
            builder.emplace("JPEG XL", RowShape{info.xsize, info.ysize, alpha, static_cast<int>(info.orientation)},
                            source.fit);
            rows.emplace(*builder, static_cast<int32_t>(info.ysize), static_cast<int>(format.num_channels));
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            if (!rows || JxlDecoderSetImageOutCallback(decoder.get(), &format, BandedRows::Take, &*rows) !=
                             JXL_DEC_SUCCESS)
                Fail("Invalid JPEG XL data: unexpected picture");
            break;
        case JXL_DEC_FULL_IMAGE:
            rows->Flush();
            return builder->Finish();
        case JXL_DEC_SUCCESS:
            Fail("Invalid JPEG XL data: no picture");
        default:
            Fail("Invalid JPEG XL data");
        }
    }
}

}  // namespace imaging
