#pragma once
// CIE L*a*b* to sRGB, for the formats that store Lab pixels (Photoshop, TIFF).
#include <cstdint>

namespace imaging {

// A reference white and the matrix from XYZ under that white to linear sRGB.
struct LabWhite {
    double x, z;  // the white's X and Z (Y = 1)
    double toRgb[3][3];
};

// D50 with Bradford adaptation to sRGB's D65, as Photoshop keeps Lab.
extern const LabWhite kLabD50;
// D65, sRGB's own white: TIFF's default and what libtiff and ImageMagick convert with.
extern const LabWhite kLabD65;

// l in 0..100, a and b in -128..127; writes blue, green, red.
void LabToBgr(double l, double a, double b, const LabWhite& white, uint8_t* bgr);

}  // namespace imaging
