#pragma once
// One picture decoder: how to tell its files by their first bytes, and how to read them.
// Stands in for the platform's TGraphic subclasses that the format registry creates.
#include <cstdint>
#include <filesystem>
#include <span>

#include "imaging/picture.h"

namespace imaging {

// How the caller shrinks a picture into its box: by the area each pixel covers, or by
// dropping rows and columns as a stretched copy does (graphics/stretch.h).
enum class FitScaling { Smooth, Drop };

// The box a picture will be fitted into, sides in proportion (FitInto), by a caller that
// shrinks it so; 0 x 0 when the picture is wanted at its full size. A decoder may then give
// a reduced picture, as long as the caller's fit comes out as from the full one: for Smooth
// a picture at least the fitted size (the JPEG decoder reads at a reduced DCT scale), or
// the fitted picture itself, averaged over background where it is transparent; for Drop
// exactly the rows and columns the fit keeps. A fit that would enlarge the picture leaves
// it whole. PictureBuilder does this for a decoder that hands out its rows.
struct FitBox {
    int32_t width = 0;
    int32_t height = 0;
    FitScaling scaling = FitScaling::Smooth;
    TColor background = 0;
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

// Every decoder, one row each: the symbol its file defines Sniff<Symbol> and Decode<Symbol>
// under, and the name its messages and `imagesaver-tool formats` use. The rows are in the
// order a file without extension is sniffed: strong signatures first, so that a weak one
// cannot claim a file that a stronger one knows. A new format is its decoder file, a row
// here and its extensions in the registry's table; the fuzz script and the tests read the
// list from there.
#define IMAGING_DECODERS(X) \
    X(Png, "PNG")           \
    X(Gif, "GIF")           \
    X(Jpeg, "JPEG")         \
    X(Tiff, "TIFF")         \
    X(Eps, "EPS")           \
    X(Psd, "PSD")           \
    X(Psp, "PSP")           \
    X(Pcd, "PCD")           \
    X(Sgi, "SGI")           \
    X(Autodesk, "Autodesk") \
    X(Emf, "EMF")           \
    X(Wmf, "WMF")           \
    X(Bmp, "BMP")           \
    X(Ico, "ICO")           \
    X(Netpbm, "Netpbm")     \
    X(Rla, "RLA")           \
    X(Pcx, "PCX")           \
    X(Tga, "TGA")           \
    X(Cut, "CUT")           \
    X(Webp, "WebP")         \
    X(Avif, "AVIF")         \
    X(Heif, "HEIF")         \
    X(Jxl, "JPEG XL")

#define IMAGING_DECLARE_DECODER(Symbol, Name)            \
    bool Sniff##Symbol(std::span<const uint8_t> data);   \
    Picture Decode##Symbol(const DecodeSource& source);  \
    inline constexpr Decoder k##Symbol##Decoder{Name, Sniff##Symbol, Decode##Symbol};
IMAGING_DECODERS(IMAGING_DECLARE_DECODER)
#undef IMAGING_DECLARE_DECODER

}  // namespace imaging
