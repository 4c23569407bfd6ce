#pragma once
// A decoded picture: its colour pixels as a 24-bit bitmap and, when the format carries
// transparency, one coverage byte per pixel (0 transparent .. 255 opaque). Stands in for
// the platform's TGraphic as the show control receives it from a decoder.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/bitmap.h"

namespace imaging {

struct Picture {
    Bitmap Pixels;
    // Width * Height bytes, rows top-down, no padding; empty when the picture is opaque.
    std::vector<uint8_t> Alpha;
    // The size the file holds when the decoder gave a reduced picture for a FitBox, so that
    // the fit comes out as from the full picture; 0 x 0 otherwise.
    int32_t FullWidth = 0;
    int32_t FullHeight = 0;

    int32_t Width() const { return Pixels.Width(); }
    int32_t Height() const { return Pixels.Height(); }
    bool HasAlpha() const { return !Alpha.empty(); }
    // The picture drawn over background: transparent parts take its colour.
    Bitmap Flatten(TColor background) const;
};

// Draws one row of width pixels (B, G, R) with their coverage over background, in place.
void FlattenRow(uint8_t* bgr, const uint8_t* alpha, int32_t width, TColor background);

// A picture file that cannot be read. what() is the text the user or author sees, naming
// the format ("Invalid GIF signature", "Unknown picture file extension (.xyz)").
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The size a width x height picture takes when scaled to fit boxWidth x boxHeight with its
// sides in proportion: the side that is relatively longer fills the box, the other is cut
// toward zero, and neither is less than 1. The box sides must be positive.
struct FittedSize {
    int32_t width, height;
};
FittedSize FitInto(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);

// Pictures whose header claims more pixels than this are refused before any allocation.
inline constexpr int64_t kMaxPicturePixels = 100'000'000;

// Checks a size read from a header before anything is allocated for it: both sides at
// least 1 and at most kMaxPicturePixels pixels in all. Throws DecodeError naming format.
void CheckPictureSize(const char* format, int64_t width, int64_t height);

// A black picture of a checked size, with an alpha plane (all opaque) when withAlpha.
Picture NewPicture(const char* format, int64_t width, int64_t height, bool withAlpha = false);

}  // namespace imaging
