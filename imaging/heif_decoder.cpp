// HEIC and HEIF through libheif (HEVC by libde265), which applies the file's rotation,
// mirroring and crop itself. A file without rotation or mirroring may still carry an EXIF
// orientation, which is then applied; with them the EXIF value only describes the
// picture as stored and is left alone, so the picture turns once.
#include <memory>
#include <string>
#include <vector>

#include <libheif/heif.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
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

}  // namespace

bool SniffHeif(std::span<const uint8_t> data)
{
    return IsoHasBrand(data, {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"});
}

Picture DecodeHeif(const DecodeSource& source)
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
    heif_image* rawImage = nullptr;
    Check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr));
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    int stride = 0;
    const uint8_t* rows = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!rows || stride <= 0)
        Fail("Invalid HEIF data: no picture");
    // The decoded size, which the copy relies on, rather than what the container claimed.
    const bool turned = IsoHasItemProperty(source.data, "irot") || IsoHasItemProperty(source.data, "imir");
    const int orientation = turned ? 1 : ExifOrientationOf(handle.get());
    PictureBuilder builder("HEIF",
                           RowShape{heif_image_get_width(image.get(), heif_channel_interleaved),
                                    heif_image_get_height(image.get(), heif_channel_interleaved), alpha, orientation},
                           source.fit);
    for (int32_t y = 0, h = heif_image_get_height(image.get(), heif_channel_interleaved); y < h; ++y)
        builder.AddRow(rows + static_cast<size_t>(y) * stride, alpha ? 4 : 3, ChannelOrder::Rgb);
    return builder.Finish();
}

}  // namespace imaging
