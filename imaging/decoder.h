#pragma once
// One picture decoder: how to tell its files by their first bytes, and how to read them.
// Stands in for the platform's TGraphic subclasses that the format registry creates.
#include <cstdint>
#include <filesystem>
#include <span>

#include "imaging/picture.h"

namespace imaging {

// The box a picture will be shrunk into, sides in proportion, by a caller that averages
// as it shrinks; 0 x 0 when the picture is wanted at its full size. A decoder may then
// give a smaller picture, as long as it is at least the size its fit into the box takes
// (the JPEG decoder reads at a reduced DCT scale: far less work for a camera picture).
struct FitBox {
    int32_t width = 0;
    int32_t height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// What a decoder reads: the file's bytes and, when they came from a file, its path. Only
// the Dr. Halo decoder looks at the path, for the palette file kept beside the picture.
struct DecodeSource {
    std::span<const uint8_t> data;
    std::filesystem::path path;
    FitBox fit{};
};

struct Decoder {
    const char* name;  // "JPEG", shown by `imagesaver-tool formats`
    // True when the bytes start like this format; nullptr when the format has no signature
    // strong enough to recognise a file without extension.
    bool (*sniff)(std::span<const uint8_t> data);
    // Throws DecodeError with a text naming the format.
    Picture (*decode)(const DecodeSource& source);
};

// The decoders, one file each.
#define IMAGING_DECODER(Name)                          \
    bool Sniff##Name(std::span<const uint8_t> data);   \
    Picture Decode##Name(const DecodeSource& source);
IMAGING_DECODER(Jpeg)
IMAGING_DECODER(Png)
IMAGING_DECODER(Gif)
IMAGING_DECODER(Bmp)
IMAGING_DECODER(Ico)
IMAGING_DECODER(Wmf)
IMAGING_DECODER(Emf)
IMAGING_DECODER(Tiff)
IMAGING_DECODER(Eps)
IMAGING_DECODER(Tga)
IMAGING_DECODER(Pcx)
IMAGING_DECODER(Sgi)
IMAGING_DECODER(Psd)
IMAGING_DECODER(Netpbm)
IMAGING_DECODER(Rla)
IMAGING_DECODER(Autodesk)
IMAGING_DECODER(Pcd)
IMAGING_DECODER(Cut)
IMAGING_DECODER(Psp)
IMAGING_DECODER(Webp)
IMAGING_DECODER(Avif)
IMAGING_DECODER(Heif)
IMAGING_DECODER(Jxl)
#undef IMAGING_DECODER

}  // namespace imaging
