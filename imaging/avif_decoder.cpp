// AVIF through libavif (AV1 by whichever codec it was built with). libavif reports the
// file's rotation and mirroring without applying them; they are turned here. A file that
// has neither may still carry an EXIF orientation, which is then applied; with them the
// EXIF value only describes the original and is left alone, so the picture turns once.
#include <memory>
#include <string>
#include <vector>

#include <avif/avif.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/interleaved.h"
#include "imaging/iso_boxes.h"
#include "imaging/orientation.h"

namespace imaging {

namespace {

struct DecoderDeleter {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};

[[noreturn]] void FailAvif(avifResult result)
{
    if (result == AVIF_RESULT_TRUNCATED_DATA)
        Fail("Truncated AVIF data");
    Fail(std::string("Invalid AVIF data: ") + avifResultToString(result));
}

// The orientation value of a rotation by quarter turns anticlockwise followed by an
// optional mirror (0 exchanges top and bottom, 1 left and right).
int TransformOrientation(const avifImage& image)
{
    static constexpr int kByTurns[4][3] = {
        // no mirror, top-bottom, left-right
        {1, 4, 2},
        {8, 5, 7},
        {3, 2, 4},
        {6, 7, 5},
    };
    const int turns = image.transformFlags & AVIF_TRANSFORM_IROT ? image.irot.angle & 3 : 0;
    const int mirror = image.transformFlags & AVIF_TRANSFORM_IMIR ? 1 + (image.imir.mode & 1) : 0;
    return kByTurns[turns][mirror];
}

int Orientation(const avifImage& image)
{
    if (image.transformFlags & (AVIF_TRANSFORM_IROT | AVIF_TRANSFORM_IMIR))
        return TransformOrientation(image);
    return image.exif.size ? ExifItemOrientation({image.exif.data, image.exif.size}) : 1;
}

}  // namespace

bool SniffAvif(std::span<const uint8_t> data) { return IsoHasBrand(data, {"avif", "avis"}); }

Picture DecodeAvif(const DecodeSource& source)
{
    if (!SniffAvif(source.data))
        Fail(source.data.size() < 16 ? "Truncated AVIF data" : "Invalid AVIF signature");
    if (IsoFileCut(source.data))
        Fail("Truncated AVIF data");
    CheckIsoCanvases("AVIF", source.data);
    std::unique_ptr<avifDecoder, DecoderDeleter> decoder(avifDecoderCreate());
    if (!decoder)
        Fail("Invalid AVIF data: out of memory");
    // Files from cameras and phones do not all follow every rule to the letter.
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    avifResult result = avifDecoderSetIOMemory(decoder.get(), source.data.data(), source.data.size());
    if (result == AVIF_RESULT_OK)
        result = avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK)
        FailAvif(result);
    // The size the container gives, checked before anything is decoded.
    CheckPictureSize("AVIF", decoder->image->width, decoder->image->height);
    result = avifDecoderNextImage(decoder.get());
    if (result != AVIF_RESULT_OK)
        FailAvif(result);
    const avifImage& image = *decoder->image;
    const bool alpha = image.alphaPlane != nullptr;
    Picture picture = NewPicture("AVIF", image.width, image.height, alpha);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, &image);
    rgb.depth = 8;
    std::vector<uint8_t> bgra;
    if (alpha) {
        rgb.format = AVIF_RGB_FORMAT_BGRA;
        rgb.rowBytes = image.width * 4;
        bgra.resize(static_cast<size_t>(rgb.rowBytes) * image.height);
        rgb.pixels = bgra.data();
    } else {
        // Written straight into the bitmap.
        rgb.format = AVIF_RGB_FORMAT_BGR;
        rgb.rowBytes = static_cast<uint32_t>(picture.Pixels.Stride());
        rgb.pixels = picture.Pixels.Bits();
    }
    result = avifImageYUVToRGB(&image, &rgb);
    if (result != AVIF_RESULT_OK)
        FailAvif(result);
    if (alpha)
        CopyInterleavedRows(picture, bgra.data(), rgb.rowBytes, 4, ChannelOrder::Bgr);
    ApplyOrientation(picture, Orientation(image));
    return picture;
}

}  // namespace imaging
