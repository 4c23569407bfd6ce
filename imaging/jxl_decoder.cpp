// JPEG XL through libjxl, which turns the picture as its header's orientation says. An
// animation shows its first frame. The input is never closed: when the decoder asks for
// more, the file has ended early.
#include <vector>

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/interleaved.h"

namespace imaging {

bool SniffJxl(std::span<const uint8_t> data)
{
    const JxlSignature signature = JxlSignatureCheck(data.data(), data.size());
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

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
    Picture picture;
    std::vector<uint8_t> rows;
    for (;;) {
        switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_NEED_MORE_INPUT:
            Fail("Truncated JPEG XL data");
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                Fail("Invalid JPEG XL data: no header");
            // Orientations 5 to 8 stand the stored picture on its side.
            const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
            const uint32_t width = turned ? info.ysize : info.xsize, height = turned ? info.xsize : info.ysize;
            // The size from the header, checked before anything is decoded.
            const bool alpha = info.alpha_bits != 0;
            picture = NewPicture("JPEG XL", width, height, alpha);
            format.num_channels = alpha ? 4 : 3;
            rows.resize(static_cast<size_t>(width) * format.num_channels * height);
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            size_t size = 0;
            if (picture.Width() == 0 ||
                JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS ||
                size != rows.size() ||
                JxlDecoderSetImageOutBuffer(decoder.get(), &format, rows.data(), rows.size()) != JXL_DEC_SUCCESS)
                Fail("Invalid JPEG XL data: unexpected picture size");
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            CopyInterleavedRows(picture, rows.data(), static_cast<size_t>(picture.Width()) * format.num_channels,
                                static_cast<int>(format.num_channels), ChannelOrder::Rgb);
            return picture;
        case JXL_DEC_SUCCESS:
            Fail("Invalid JPEG XL data: no picture");
        default:
            Fail("Invalid JPEG XL data");
        }
    }
}

}  // namespace imaging
