#pragma once
// A smooth, zoomed copy: a window of a bitmap, placed at fractional source coordinates and
// larger or smaller than the place it fills, drawn by bilinear filtering. The picture's pan
// and zoom while it stands draws its frames this way, so a window moved by a fraction of a
// pixel gives a picture moved by that fraction, without stepping.
//
// Positions are kept to 1/256 of a source pixel. A window of exactly the destination's size
// at whole coordinates copies the pixels unchanged.
#include "graphics/bitmap.h"
#include "graphics/rect.h"

// The part of the source shown: its left and top edges, in source pixels, and how many source
// pixels one destination pixel spans (below 1 enlarges).
struct ZoomWindow {
    double Left = 0;
    double Top = 0;
    double Step = 1;
};

// Draws window of source into r of dest (the part of r inside dest). Samples falling beyond
// the source's edge take its edge pixels. An empty source or a step that is not positive
// draws nothing.
void BilinearZoom(Bitmap& dest, const TRect& r, const Bitmap& source, const ZoomWindow& window);
