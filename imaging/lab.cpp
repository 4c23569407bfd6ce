/*
 * Converts one Lab pixel to 8-bit sRGB: Lab to XYZ under the given white, that white's matrix to
 * linear sRGB, then the sRGB curve.
 */
#include "imaging/lab.h"

#include <algorithm>
#include <cmath>

namespace imaging {

const LabWhite kLabD50 = {0.9642, 0.8249, {{3.1339, -1.6169, -0.4906}, {-0.9788, 1.9161, 0.0335}, {0.0719, -0.2290, 1.4052}}};
const LabWhite kLabD65 = {0.95047,
                          1.08883,
                          {{3.2404542, -1.5371385, -0.4985314},
                           {-0.9692660, 1.8760108, 0.0415560},
                           {0.0556434, -0.2040259, 1.0572252}}};

void LabToBgr(double l, double a, double b, const LabWhite& white, uint8_t* bgr)
{
    // With l = 100 and a = b = 0, all three are 1, so XYZ is the white itself.
    const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    // Cubes above 6/29 and follows a straight line below it.
    auto f = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
    const double xyz[3] = {white.x * f(fx), f(fy), white.z * f(fz)};
    for (int c = 0; c < 3; ++c) {
        const double* m = white.toRgb[c];
        const double linear = m[0] * xyz[0] + m[1] * xyz[1] + m[2] * xyz[2];
        const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        // Out-of-gamut values clamp to 0..255; index 2 - c stores red last.
        bgr[2 - c] = static_cast<uint8_t>(std::clamp(std::lround(255 * v), 0L, 255L));
    }
}

}  // namespace imaging
