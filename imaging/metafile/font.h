#pragma once
// A logical font as a metafile's records describe it (the platform's LOGFONT), shared by
// the device that selects it and the text engine that draws its letters.
#include <cstdint>
#include <string>

namespace imaging::metafile {

struct Font {
    int32_t Height = 0;  // logical units: negative is the letters' height, positive the cell's
    int32_t Width = 0;
    int32_t Escapement = 0;  // tenths of a degree, counter-clockwise
    int32_t Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    uint8_t CharSet = 0;
    std::string Face;
};

}  // namespace imaging::metafile
