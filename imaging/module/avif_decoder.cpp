// AVIF through libavif (AV1 by whichever codec it was built with). libavif reports the
// file's clean aperture, rotation and mirroring without applying them; they are applied
// here, in that order. A file that
// has neither may still carry an EXIF orientation, which is then applied; with them the
// EXIF value only describes the picture as stored and is left alone, so the picture turns once.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <avif/avif.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/module/module_decoders.h"
#include "imaging/interleaved.h"
#include "imaging/iso_boxes.h"
#include "imaging/orientation.h"
#include "imaging/picture_builder.h"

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

struct ViewGuard {
    avifImage* image = nullptr;
    ~ViewGuard()
    {
        if (image)
            avifImageDestroy(image);
    }
};

// The picture within its clean aperture ('clap'), which comes before the rotation and the
// mirror: a view into the decoded planes, without a copy. libavif reports the aperture
// without applying it. One that does not fit the picture or its chroma samples (odd
// offsets in subsampled planes) is ignored, as the file's other small faults are.
const avifImage& CleanAperture(const avifImage& image, ViewGuard& view)
{
    if (!(image.transformFlags & AVIF_TRANSFORM_CLAP))
        return image;
    avifCropRect rect;
    avifDiagnostics diagnostics;
    if (!avifCropRectConvertCleanApertureBox(&rect, &image.clap, image.width, image.height, image.yuvFormat,
                                             &diagnostics))
        return image;
    view.image = avifImageCreateEmpty();
    if (!view.image)
        Fail("Invalid AVIF data: out of memory");
    if (avifImageSetViewRect(view.image, &image, &rect) != AVIF_RESULT_OK)
        return image;
    return *view.image;
}

// The picture converted to rows a band at a time, so that its RGB never lies in memory
// whole. Chroma is upsampled from the rows around each one: every band is converted with
// a margin above and below (an even number of rows, as subsampled planes need) and only
// its own rows are kept, which come out as from the whole picture.
void ConvertInBands(const avifImage& image, bool alpha, PictureBuilder& builder)
{
    constexpr uint32_t kBand = 64, kMargin = 8;
    const int channels = alpha ? 4 : 3;
    ViewGuard view;
    view.image = avifImageCreateEmpty();
    if (!view.image)
        Fail("Invalid AVIF data: out of memory");
    std::vector<uint8_t> rows(static_cast<size_t>(image.width) * channels * (kBand + 2 * kMargin));
    for (uint32_t y0 = 0; y0 < image.height; y0 += kBand) {
        const uint32_t top = y0 > kMargin ? y0 - kMargin : 0;
        const uint32_t bottom = std::min(image.height, y0 + kBand + kMargin);
        const avifCropRect rect{0, top, image.width, bottom - top};
        avifResult result = avifImageSetViewRect(view.image, &image, &rect);
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, view.image);
        rgb.depth = 8;
        rgb.format = alpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
        rgb.rowBytes = image.width * channels;
        rgb.pixels = rows.data();
        if (result == AVIF_RESULT_OK)
            result = avifImageYUVToRGB(view.image, &rgb);
        if (result != AVIF_RESULT_OK)
            FailAvif(result);
        for (uint32_t y = y0; y < std::min(image.height, y0 + kBand); ++y)
            builder.AddRow(rows.data() + static_cast<size_t>(y - top) * rgb.rowBytes, channels, ChannelOrder::Bgr);
    }
}

// What a picture costs to decode: dav1d's planes at the coded depth, which no AV1 decoder
// hands out in parts, and the picture made of them, at full size when it is read whole.
// Both are known from the file's codec configuration before anything is decoded. AV1
// codes a flat picture in next to nothing: 10000 x 10000 in 2 KB, which took 350 MB
// (4:4:4) or 197 MB (4:2:0) to show in a box and 637 or 477 MB at full size. Up to
// kFreeBytes (a 24-megapixel photo at 4:4:4 takes 144 MB) any file may claim; beyond, the
// file must hold a byte for every 256 bytes of that cost, so that a file under 1 MB stays
// within 256 MB, while photos pass: a 100-megapixel picture asks a byte for 63 pixels at
// 8-bit 4:4:4 (36 at 10-bit), and a smooth 6000 x 4000 photo took avifenc a byte for 52.
constexpr int64_t kFreeBytes = 192'000'000;
constexpr int64_t kCostPerByte = 256;

void CheckBytesForCost(const avifDecoder& decoder, size_t bytes)
{
    const avifImage& image = *decoder.image;
    // Quarter samples a pixel over the chroma planes, by format.
    int chroma = 0;
    switch (image.yuvFormat) {
    case AVIF_PIXEL_FORMAT_YUV444: chroma = 8; break;
    case AVIF_PIXEL_FORMAT_YUV422: chroma = 4; break;
    case AVIF_PIXEL_FORMAT_YUV420: chroma = 2; break;
    default: break;
    }
    const int64_t pixels = static_cast<int64_t>(image.width) * image.height;
    const int64_t planes = pixels * (4 + chroma + (decoder.alphaPresent ? 4 : 0)) / 4 * (image.depth > 8 ? 2 : 1);
    const int64_t picture = pixels * (decoder.alphaPresent ? 4 : 3);
    if (planes + picture > kFreeBytes + kCostPerByte * static_cast<int64_t>(bytes))
        Fail("Invalid AVIF data: too short for a " + std::to_string(image.width) + " x " +
             std::to_string(image.height) + " picture of " + std::to_string(image.depth) + "-bit samples");
}

}  // namespace

Picture module::DecodeAvif(const DecodeSource& source)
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
    ViewGuard view;
    CheckPictureSize("AVIF", decoder->image->width, decoder->image->height);
    CheckIsoBytesForPicture("AVIF", decoder->image->width, decoder->image->height, source.data.size());
    CheckBytesForCost(*decoder, source.data.size());
    result = avifDecoderNextImage(decoder.get());
    if (result != AVIF_RESULT_OK)
        FailAvif(result);
    const avifImage& image = CleanAperture(*decoder->image, view);
    const bool alpha = image.alphaPlane != nullptr;
    PictureBuilder builder("AVIF", RowShape{image.width, image.height, alpha, Orientation(*decoder->image)},
                           source.fit);
    // An opaque picture kept whole is converted into its bitmap itself; any other band by
    // band into rows the builder takes.
    const int channels = alpha ? 4 : 3;
    if (Bitmap* whole = alpha ? nullptr : builder.WholeBitmap()) {
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, &image);
        rgb.depth = 8;
        rgb.format = AVIF_RGB_FORMAT_BGR;
        rgb.rowBytes = static_cast<uint32_t>(whole->Stride());
        rgb.pixels = whole->Bits();
        if ((result = avifImageYUVToRGB(&image, &rgb)) != AVIF_RESULT_OK)
            FailAvif(result);
        for (uint32_t y = 0; y < image.height; ++y)
            builder.AddRow(rgb.pixels + static_cast<size_t>(y) * rgb.rowBytes, channels, ChannelOrder::Bgr);
        return builder.Finish();
    }
    ConvertInBands(image, alpha, builder);
    return builder.Finish();
}

}  // namespace imaging
