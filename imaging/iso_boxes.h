#pragma once
// The box structure of ISO media files, which HEIF and AVIF pictures use: enough to tell
// the format by its brands, notice a file cut short, look for an item property, and read
// the canvas sizes of derived pictures.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace imaging {

// True when the file starts with an 'ftyp' box naming one of the brands, as its major
// brand or a compatible one.
bool IsoHasBrand(std::span<const uint8_t> data, std::initializer_list<std::string_view> brands);

// True when a top-level box runs past the end of the data: the file was cut short.
bool IsoFileCut(std::span<const uint8_t> data);

// True when the item properties ('meta', 'iprp', 'ipco') hold a box of this type.
bool IsoHasItemProperty(std::span<const uint8_t> data, std::string_view type);

struct IsoCanvasSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The canvas sizes of every grid ('grid') and overlay ('iovl') item. The libraries
// allocate such a canvas from its descriptor alone, whatever the size the item's 'ispe'
// property claims, so it must be checked before anything is decoded. Nothing when an
// item's descriptor cannot be found or read.
std::optional<std::vector<IsoCanvasSize>> IsoDerivedCanvasSizes(std::span<const uint8_t> data);

// Every grid or overlay canvas within the picture size limit, before a library allocates
// one; raises a DecodeError naming format when one is not or cannot be read.
void CheckIsoCanvases(const char* format, std::span<const uint8_t> data);

// A picture of width x height that the file's bytes can fill: AV1 and HEVC code a flat
// picture in next to nothing, yet decoding a large one costs several bytes a pixel. Up to
// a photo's size any file may claim; beyond, the file must hold a byte for every 64 K
// pixels, more than the encoders come near (avifenc codes a flat 10000 x 10000 picture in
// 1751 bytes, a byte for 57 K pixels; heif-enc a flat 6000 x 4000 one in 6 KB). Raises a
// DecodeError naming format otherwise.
void CheckIsoBytesForPicture(const char* format, int64_t width, int64_t height, size_t bytes);

}  // namespace imaging
