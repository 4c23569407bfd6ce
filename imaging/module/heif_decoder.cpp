// HEIC and HEIF through libheif (HEVC by libde265), which applies the file's rotation,
// mirroring and crop itself. A file without rotation or mirroring may still carry an EXIF
// orientation, which is then applied; with them the EXIF value only describes the
// picture as stored and is left alone, so the picture turns once.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <libheif/heif.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/module/module_decoders.h"
#include "imaging/interleaved.h"
#include "imaging/iso_boxes.h"
#include "imaging/orientation.h"
#include "imaging/picture_builder.h"

namespace imaging {

namespace {

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

void Check(const heif_error& error)
{
    if (error.code == heif_error_Ok)
        return;
    if (error.subcode == heif_suberror_End_of_data)
        Fail("Truncated HEIF data");
    Fail(std::string("Invalid HEIF data: ") + (error.message ? error.message : "unknown error"));
}

int ExifOrientationOf(const heif_image_handle* handle)
{
    heif_item_id id;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return 1;
    std::vector<uint8_t> item(heif_image_handle_get_metadata_size(handle, id));
    if (item.empty() || heif_image_handle_get_metadata(handle, id, item.data()).code != heif_error_Ok)
        return 1;
    return ExifItemOrientation(item);
}

// The decoded picture's rows: one interleaved plane, or a plane for each channel (grey
// serving red, green and blue alike), all of 8-bit samples and of one size.
struct PlaneRows {
    bool interleaved = false;
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    int32_t width = 0, height = 0;
};

PlaneRows PlanesOf(const heif_image* image, int channels)
{
    static constexpr heif_channel kRgb[4] = {heif_channel_R, heif_channel_G, heif_channel_B, heif_channel_Alpha};
    static constexpr heif_channel kGrey[4] = {heif_channel_Y, heif_channel_Y, heif_channel_Y, heif_channel_Alpha};
    static constexpr heif_channel kInterleaved[1] = {heif_channel_interleaved};
    const heif_chroma chroma = heif_image_get_chroma_format(image);
    const bool grey = heif_image_get_colorspace(image) == heif_colorspace_monochrome;
    PlaneRows rows;
    rows.interleaved = chroma == heif_chroma_interleaved_RGB || chroma == heif_chroma_interleaved_RGBA;
    const std::span<const heif_channel> wanted = rows.interleaved ? std::span<const heif_channel>(kInterleaved)
                                                 : grey ? std::span<const heif_channel>(kGrey).first(channels)
                                                        : std::span<const heif_channel>(kRgb).first(channels);
    if (!rows.interleaved && !grey && chroma != heif_chroma_444)
        Fail("Invalid HEIF data: no picture");
    rows.width = heif_image_get_width(image, wanted[0]);
    rows.height = heif_image_get_height(image, wanted[0]);
    const int minimum = rows.interleaved ? rows.width * channels : rows.width;
    for (size_t c = 0; c < wanted.size(); ++c) {
        rows.planes[c] = heif_image_get_plane_readonly(image, wanted[c], &rows.strides[c]);
        if (!rows.planes[c] || rows.width <= 0 || rows.strides[c] < minimum ||
            heif_image_get_bits_per_pixel(image, wanted[c]) != (rows.interleaved ? 8 * channels : 8) ||
            heif_image_get_width(image, wanted[c]) != rows.width || heif_image_get_height(image, wanted[c]) != rows.height)
            Fail("Invalid HEIF data: no picture");
    }
    return rows;
}

}  // namespace

Picture module::DecodeHeif(const DecodeSource& source)
{
    if (!SniffHeif(source.data))
        Fail(source.data.size() < 16 ? "Truncated HEIF data" : "Invalid HEIF signature");
    if (IsoFileCut(source.data))
        Fail("Truncated HEIF data");
    CheckIsoCanvases("HEIF", source.data);
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context)
        Fail("Invalid HEIF data: out of memory");
    Check(heif_context_read_from_memory_without_copy(context.get(), source.data.data(), source.data.size(), nullptr));
    heif_image_handle* rawHandle = nullptr;
    Check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    // The size the container gives (turned as shown), checked before anything is decoded.
    const int width = heif_image_handle_get_width(handle.get()), height = heif_image_handle_get_height(handle.get());
    CheckPictureSize("HEIF", width, height);
    CheckIsoBytesForPicture("HEIF", width, height, source.data.size());
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    // libheif turns what it decodes into planes, red, green and blue or grey alone (and
    // coverage), and makes any other layout as a copy of those. Of 8-bit samples the planes
    // are taken as they are and interleaved a row at a time, which spares a whole copy of
    // the picture; deeper ones are left to libheif's own reduction to 8 bits.
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8 ||
                      heif_image_handle_get_chroma_bits_per_pixel(handle.get()) > 8;
    const heif_chroma interleaved = alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    heif_image* rawImage = nullptr;
    Check(heif_decode_image(handle.get(), &rawImage, deep ? heif_colorspace_RGB : heif_colorspace_undefined,
                            deep ? interleaved : heif_chroma_undefined, nullptr));
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    const int channels = alpha ? 4 : 3;
    const PlaneRows rows = PlanesOf(image.get(), channels);
    const bool turned = IsoHasItemProperty(source.data, "irot") || IsoHasItemProperty(source.data, "imir");
    const int orientation = turned ? 1 : ExifOrientationOf(handle.get());
    PictureBuilder builder("HEIF", RowShape{rows.width, rows.height, alpha, orientation}, source.fit);
    std::vector<uint8_t> row(rows.interleaved ? 0 : static_cast<size_t>(rows.width) * channels);
    for (int32_t y = 0; y < rows.height; ++y) {
        if (!builder.WantsNextRow()) {
            builder.AddRow(nullptr, channels, ChannelOrder::Rgb);
            continue;
        }
        if (rows.interleaved) {
            builder.AddRow(rows.planes[0] + static_cast<size_t>(y) * rows.strides[0], channels, ChannelOrder::Rgb);
            continue;
        }
        for (int c = 0; c < channels; ++c) {
            const uint8_t* in = rows.planes[c] + static_cast<size_t>(y) * rows.strides[c];
            for (int32_t x = 0; x < rows.width; ++x)
                row[static_cast<size_t>(x) * channels + c] = in[x];
        }
        builder.AddRow(row.data(), channels, ChannelOrder::Rgb);
    }
    return builder.Finish();
}

}  // namespace imaging
