// WebP through libwebp. A still picture is decoded straight into the bitmap; an animation
// goes through libwebpdemux's frame compositor and shows its first frame, as a GIF does.
// The EXIF chunk's orientation is applied like a JPEG's.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/interleaved.h"
#include "imaging/orientation.h"

namespace imaging {

namespace {

// NOT_ENOUGH_DATA is reported as truncation. Every other status indexes kTexts, which follows
// VP8StatusCode's order: VP8_STATUS_BITSTREAM_ERROR (3) gives "Invalid WebP data: bitstream
// error", and a value past the table gives "unknown error".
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
struct AnimDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The WebPData only points at the caller's bytes, so the span must outlive any demuxer or decoder
// built from it.
WebPData AsWebpData(std::span<const uint8_t> data) { return WebPData{data.data(), data.size()}; }

// The orientation of the EXIF chunk; 1 without one.
int Orientation(std::span<const uint8_t> data)
{
    const WebPData webp = AsWebpData(data);
    // WebPDemux gives null for data it cannot parse, so such a file keeps orientation 1 and the
    // decode itself reports the fault.
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&webp));
    WebPChunkIterator chunk;
    if (!demux || !WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk))
        return 1;
    // The chunk's bytes point into the demuxed data, so they are read before the iterator is
    // released.
    const int orientation = ExifOrientation({chunk.chunk.bytes, chunk.chunk.size});
    WebPDemuxReleaseChunkIterator(&chunk);
    return orientation;
}

Picture Still(std::span<const uint8_t> data, const WebPBitstreamFeatures& features)
{
    const bool alpha = features.has_alpha != 0;
    // The bitmap is allocated at the header's size before decoding, so libwebp can write into it
    // or into a buffer of the same size.
    Picture picture = NewPicture("WebP", features.width, features.height, alpha);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        Fail("Invalid WebP data: library version mismatch");
    // Opaque pictures are written into the bitmap itself; with alpha, into BGRA rows that
    // are split afterwards.
    std::vector<uint8_t> bgra;
    config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
    // External memory makes libwebp write into bgra or the bitmap instead of allocating its own
    // output.
    config.output.is_external_memory = 1;
    if (alpha) {
        bgra.resize(static_cast<size_t>(picture.Width()) * 4 * picture.Height());
        config.output.u.RGBA = {bgra.data(), picture.Width() * 4, bgra.size()};
    } else {
        // Rows land at the bitmap's own stride, so an opaque picture needs no copy afterwards.
        const int stride = picture.Pixels.Stride();
        config.output.u.RGBA = {picture.Pixels.Bits(), stride, static_cast<size_t>(stride) * picture.Height()};
    }
    const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    // The buffer is released before the status check because FailWebp throws and would skip this
    // call.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        FailWebp(status);
    if (alpha)
        CopyInterleavedRows(picture, bgra.data(), static_cast<size_t>(picture.Width()) * 4, 4, ChannelOrder::Bgr);
    return picture;
}

Picture FirstFrame(std::span<const uint8_t> data)
{
    const WebPData webp = AsWebpData(data);
    // The demuxer takes a partial file; only a complete one goes to the compositor.
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    {
        // The demuxer is built only to learn how far parsing got, and it is destroyed at once.
        std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemuxPartial(&webp, &state));
    }
    // A stop while reading headers means the bytes ran out, not that they are malformed.
    if (state == WEBP_DEMUX_PARSING_HEADER || state == WEBP_DEMUX_PARSED_HEADER)
        Fail("Truncated WebP data");
    if (state != WEBP_DEMUX_DONE)
        Fail("Invalid WebP data: damaged animation");
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        Fail("Invalid WebP data: library version mismatch");
    // BGRA matches the ChannelOrder::Bgr copy below, and threading is turned off.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDeleter> decoder(WebPAnimDecoderNew(&webp, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info))
        Fail("Invalid WebP data: damaged animation");
    // The compositor returns whole canvases, so the picture takes the canvas size rather than the
    // first frame's size.
    Picture picture = NewPicture("WebP", info.canvas_width, info.canvas_height, true);
    uint8_t* frame = nullptr;
    int timestamp = 0;
    // The first GetNext gives frame 1 composited onto the canvas, in a buffer the decoder owns, so
    // it is copied before the decoder is deleted.
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp))
        Fail("Invalid WebP data: the first frame cannot be decoded");
    CopyInterleavedRows(picture, frame, static_cast<size_t>(info.canvas_width) * 4, 4, ChannelOrder::Bgr);
    DropOpaqueAlpha(picture);
    return picture;
}

}  // namespace

bool SniffWebp(std::span<const uint8_t> data)
{
    // Only "RIFF" at offset 0 and "WEBP" at offset 8 are checked; the RIFF length in bytes 4 to 7
    // is not.
    return data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 && std::memcmp(data.data() + 8, "WEBP", 4) == 0;
}

Picture DecodeWebp(const DecodeSource& source)
{
    if (!SniffWebp(source.data))
        Fail(source.data.size() < 12 ? "Truncated WebP data" : "Invalid WebP signature");
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(source.data.data(), source.data.size(), &features);
    if (status != VP8_STATUS_OK)
        FailWebp(status);
    // The canvas size from the header, checked before anything is decoded.
    CheckPictureSize("WebP", features.width, features.height);
    // For an animation the header gives the canvas size, which the size check above has already
    // bounded.
    Picture picture = features.has_animation ? FirstFrame(source.data) : Still(source.data, features);
    ApplyOrientation(picture, Orientation(source.data));
    return picture;
}

}  // namespace imaging
