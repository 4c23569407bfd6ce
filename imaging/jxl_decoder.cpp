// JPEG XL through libjxl, which turns the picture as its header's orientation says. An
// animation shows its first frame. The input is never closed: when the decoder asks for
// more, the file has ended early.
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

bool SniffJxl(std::span<const uint8_t> data)
{
    const JxlSignature signature = JxlSignatureCheck(data.data(), data.size());
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

namespace {

// A JPEG XL picture can be coded in next to nothing (a flat one in a few bytes whatever its
// size), and libjxl still spends several bytes a pixel and seconds on a large one: a
// losslessly coded picture costs some 18 bytes a pixel in all, so that 12 megapixels take
// about 230 MB. Up to kFreePixels (a screen's worth and more) any file may claim; beyond,
// the file must hold a byte for every 8 pixels (a bit a pixel), which keeps any file under
// 1 MB within 256 MB; photos take more, lossless or not, unless coded far below their quality.
constexpr int64_t kFreePixels = 4'000'000;
constexpr int64_t kPixelsPerByte = 8;

void CheckBytesForSize(int64_t width, int64_t height, size_t bytes)
{
    if (width * height > kFreePixels + kPixelsPerByte * static_cast<int64_t>(bytes))
        Fail("Invalid JPEG XL data: too short for a " + std::to_string(width) + " x " + std::to_string(height) +
             " picture");
}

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
    // libjxl writes the whole picture at once (its callback, row by row, costs it more
    // memory than the rows it saves): the builder takes them afterwards.
    std::vector<uint8_t> rows;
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
            rows.resize(static_cast<size_t>(width) * format.num_channels * height);
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            size_t size = 0;
            if (!builder || JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS ||
                size != rows.size() ||
                JxlDecoderSetImageOutBuffer(decoder.get(), &format, rows.data(), rows.size()) != JXL_DEC_SUCCESS)
                Fail("Invalid JPEG XL data: unexpected picture size");
            break;
        }
        case JXL_DEC_FULL_IMAGE: {
            const size_t stride = static_cast<size_t>(builder->RowWidth()) * format.num_channels;
            for (size_t at = 0; at < rows.size(); at += stride)
                builder->AddRow(rows.data() + at, static_cast<int>(format.num_channels), ChannelOrder::Rgb);
            return builder->Finish();
        }
        case JXL_DEC_SUCCESS:
            Fail("Invalid JPEG XL data: no picture");
        default:
            Fail("Invalid JPEG XL data");
        }
    }
}

}  // namespace imaging
