#pragma once
// The box structure of ISO media files, which HEIF and AVIF pictures use: enough to tell
// the format by its brands, notice a file cut short, and look for an item property.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace imaging {

// True when the file starts with an 'ftyp' box naming one of the brands, as its major
// brand or a compatible one.
bool IsoHasBrand(std::span<const uint8_t> data, std::initializer_list<std::string_view> brands);

// True when a top-level box runs past the end of the data: the file was cut short.
bool IsoFileCut(std::span<const uint8_t> data);

// True when the item properties ('meta', 'iprp', 'ipco') hold a box of this type.
bool IsoHasItemProperty(std::span<const uint8_t> data, std::string_view type);

}  // namespace imaging
