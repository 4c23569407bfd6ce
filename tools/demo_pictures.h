#pragma once
// The pictures of the demo saver, painted here so that the project ships no picture files:
// landscapes and portraits of several sizes, a small picture that leaves the background
// showing, a tile for the background and a picture for the static preview.
//
// Each is a pure function of its size: the same call gives the same pixels.
#include <cstdint>

#include "graphics/bitmap.h"

namespace demo {

Bitmap PaintSunrise(int32_t width, int32_t height);   // sky, sun and rolling hills
Bitmap PaintTower(int32_t width, int32_t height);     // a lit tower under stars
Bitmap PaintRings(int32_t width, int32_t height);     // rings running through the hues
Bitmap PaintWaves(int32_t width, int32_t height);     // bands of sea
Bitmap PaintMountains(int32_t width, int32_t height); // ranges fading into the haze
Bitmap PaintChecks(int32_t width, int32_t height);    // a coloured chequerboard
Bitmap PaintStripes(int32_t width, int32_t height);   // diagonal stripes
Bitmap PaintTile(int32_t width, int32_t height);      // a quiet pattern that tiles seamlessly

}  // namespace demo
