// WebP through libwebp. A still picture is decoded straight into the bitmap (or, for a
// box, into rows the builder fits); an animation shows its first frame, as a GIF does.
// The EXIF chunk's orientation is applied like a JPEG's.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/module/module_decoders.h"
#include "imaging/interleaved.h"
#include "imaging/orientation.h"
#include "imaging/picture_builder.h"

namespace imaging {

namespace {

[[noreturn]] void FailWebp(VP8StatusCode status)
{
    if (status == VP8_STATUS_NOT_ENOUGH_DATA)
        Fail("Truncated WebP data");
    static constexpr const char* kTexts[] = {"ok", "out of memory", "invalid parameter", "bitstream error",
                                             "unsupported feature", "suspended", "user abort", "not enough data"};
    const size_t index = static_cast<size_t>(status);
    Fail(std::string("Invalid WebP data: ") + (index < std::size(kTexts) ? kTexts[index] : "unknown error"));
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

WebPData AsWebpData(std::span<const uint8_t> data) { return WebPData{data.data(), data.size()}; }

// The orientation of the EXIF chunk; 1 without one.
int Orientation(std::span<const uint8_t> data)
{
    const WebPData webp = AsWebpData(data);
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&webp));
    WebPChunkIterator chunk;
    if (!demux || !WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk))
        return 1;
    const int orientation = ExifOrientation({chunk.chunk.bytes, chunk.chunk.size});
    WebPDemuxReleaseChunkIterator(&chunk);
    return orientation;
}

// The first frame as the file stores it: where it lies on the canvas, its bitstream (the
// VP8 or VP8L data with its alpha chunk), and whether that is lossless.
struct FirstFrame {
    int x = 0, y = 0;
    WebPData data{};
    bool lossless = false;
};

FirstFrame FindFirstFrame(std::span<const uint8_t> data, const WebPBitstreamFeatures& features)
{
    const WebPData webp = AsWebpData(data);
    // The demuxer takes a partial file; an animation must be complete.
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemuxPartial(&webp, &state));
    FirstFrame frame{0, 0, webp, features.format == 2};
    WebPIterator iter;
    if (demux && state != WEBP_DEMUX_PARSE_ERROR && WebPDemuxGetFrame(demux.get(), 1, &iter)) {
        frame = FirstFrame{iter.x_offset, iter.y_offset, iter.fragment, false};
        WebPDemuxReleaseIterator(&iter);
        WebPBitstreamFeatures own;
        frame.lossless = WebPGetFeatures(frame.data.bytes, frame.data.size, &own) == VP8_STATUS_OK && own.format == 2;
    } else if (!features.has_animation) {
        return frame;  // a still picture the demuxer does not take: the whole file counts
    }
    if (features.has_animation && (state == WEBP_DEMUX_PARSING_HEADER || state == WEBP_DEMUX_PARSED_HEADER))
        Fail("Truncated WebP data");
    if (features.has_animation && state != WEBP_DEMUX_DONE)
        Fail("Invalid WebP data: damaged animation");
    return frame;
}

// A WebP picture can be coded in next to nothing: a lossless one in a few bytes whatever
// its size, and decoding it still costs 4 bytes a pixel inside libwebp, besides the picture.
// Up to kFreePixels any file may claim; beyond, the first frame's bitstream must hold a
// byte for every 16 pixels when lossless (half a bit a pixel: real photos take several
// bits, flat drawings of that size more than this), for every 1024 when lossy (a 16 x 16
// block takes a few bits at least).
constexpr int64_t kFreePixels = 24'000'000;

void CheckBytesForCanvas(int64_t width, int64_t height, const FirstFrame& frame)
{
    const int64_t perByte = frame.lossless ? 16 : 1024;
    if (width * height > kFreePixels + perByte * static_cast<int64_t>(frame.data.size))
        Fail("Invalid WebP data: too short for a " + std::to_string(width) + " x " + std::to_string(height) +
             " picture");
}

Picture Still(std::span<const uint8_t> data, const WebPBitstreamFeatures& features, int orientation, FitBox fit)
{
    const bool alpha = features.has_alpha != 0;
    PictureBuilder builder("WebP", RowShape{features.width, features.height, alpha, orientation}, fit);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        Fail("Invalid WebP data: library version mismatch");
    // An opaque picture kept whole is written into its bitmap itself; any other into
    // rows that the builder takes afterwards.
    std::vector<uint8_t> rows;
    Bitmap* whole = alpha ? nullptr : builder.WholeBitmap();
    const int channels = alpha ? 4 : 3;
    config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
    config.output.is_external_memory = 1;
    size_t stride = static_cast<size_t>(features.width) * channels;
    if (whole) {
        stride = static_cast<size_t>(whole->Stride());
        config.output.u.RGBA = {whole->Bits(), whole->Stride(), stride * features.height};
    } else {
        rows.resize(stride * features.height);
        config.output.u.RGBA = {rows.data(), static_cast<int>(stride), rows.size()};
    }
    const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        FailWebp(status);
    const uint8_t* row = whole ? whole->Bits() : rows.data();
    for (int y = 0; y < features.height; ++y, row += stride)
        builder.AddRow(row, channels, ChannelOrder::Bgr);
    return builder.Finish();
}

// The first frame of an animation, as libwebp's compositor gives it: drawn into a
// transparent canvas (the background colour is only a hint) without blending. The canvas
// is built row by row, so only the frame is decoded whole.
Picture Animated(const FirstFrame& frame, const WebPBitstreamFeatures& canvas, int orientation, FitBox fit)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        Fail("Invalid WebP data: library version mismatch");
    if (WebPGetFeatures(frame.data.bytes, frame.data.size, &config.input) != VP8_STATUS_OK)
        Fail("Invalid WebP data: the first frame cannot be decoded");
    const int fw = config.input.width, fh = config.input.height;
    if (frame.x < 0 || frame.y < 0 || fw > canvas.width - frame.x || fh > canvas.height - frame.y)
        Fail("Invalid WebP data: damaged animation");
    PictureBuilder builder("WebP", RowShape{canvas.width, canvas.height, true, orientation}, fit);
    std::vector<uint8_t> pixels(static_cast<size_t>(fw) * 4 * fh);
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA = {pixels.data(), fw * 4, pixels.size()};
    const VP8StatusCode status = WebPDecode(frame.data.bytes, frame.data.size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        Fail("Invalid WebP data: the first frame cannot be decoded");
    std::vector<uint8_t> row(static_cast<size_t>(canvas.width) * 4, 0);
    for (int y = 0; y < canvas.height; ++y) {
        const bool inFrame = y >= frame.y && y < frame.y + fh;
        if (inFrame && builder.WantsNextRow())
            std::memcpy(row.data() + static_cast<size_t>(frame.x) * 4,
                        pixels.data() + static_cast<size_t>(y - frame.y) * fw * 4, static_cast<size_t>(fw) * 4);
        builder.AddRow(row.data(), 4, ChannelOrder::Bgr);
        if (inFrame)
            std::fill(row.begin() + frame.x * 4, row.begin() + (frame.x + fw) * 4, 0);
    }
    Picture picture = builder.Finish();
    DropOpaqueAlpha(picture);
    return picture;
}

}  // namespace

Picture module::DecodeWebp(const DecodeSource& source)
{
    if (!SniffWebp(source.data))
        Fail(source.data.size() < 12 ? "Truncated WebP data" : "Invalid WebP signature");
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(source.data.data(), source.data.size(), &features);
    if (status != VP8_STATUS_OK)
        FailWebp(status);
    // The canvas size from the header, checked before anything is decoded.
    CheckPictureSize("WebP", features.width, features.height);
    const FirstFrame frame = FindFirstFrame(source.data, features);
    CheckBytesForCanvas(features.width, features.height, frame);
    const int orientation = Orientation(source.data);
    return features.has_animation ? Animated(frame, features, orientation, source.fit)
                                  : Still(source.data, features, orientation, source.fit);
}

}  // namespace imaging
