#pragma once
// What a prepared picture keeps so that it can move while it stands: the picture itself at
// full resolution as fitted, where it lies in the prepared frame, and its caption as a layer
// of its own. A moved frame redraws only the picture's place, zoomed, and lays the caption
// over it where it was: the caption, the background, the blurred fill and the padding
// around the picture stay put.
//
// The caption is kept as the prepared frame showed it over black and over white: together
// the two give, for each pixel and channel, what the caption adds and how much of what lies
// under it still shows (any drawing that blends linearly, anti-aliased letters, outline,
// soft shadow and translucent band alike). Frames are composed on the GUI thread; the layers
// do not change once made and may be shared.
#include <functional>
#include <optional>

#include "graphics/bilinear_zoom.h"
#include "graphics/bitmap.h"
#include "graphics/rect.h"

struct CaptionLayer {
    TRect Box{};     // where it lies in the frame
    Bitmap OnBlack;  // Box's pixels with the caption drawn over black
    Bitmap Through;  // per channel, over white minus over black: how much of what is under shows
    Bitmap Under;    // Box's pixels of the frame without the caption
};

struct MotionLayers {
    Bitmap Picture;  // the picture as fitted, over whatever shows through its transparent parts
    TRect Place{};   // where it lies in the frame, as large as Picture
    std::optional<CaptionLayer> Caption;
};

// The caption that draw puts into box of under (the frame without the caption), as a layer.
// draw is given a canvas of the box's size and the frame's origin in it. Box is cut to the
// frame; an empty cut gives none.
using CaptionDraw = std::function<void(Bitmap& canvas, int32_t dx, int32_t dy)>;
std::optional<CaptionLayer> MakeCaptionLayer(const CaptionDraw& draw, const TRect& box, const Bitmap& under);

// Draws the picture through window into its place in frame, then the caption over it.
void DrawMotionFrame(Bitmap& frame, const MotionLayers& layers, const ZoomWindow& window);

// The part of the frame a moved frame redraws.
TRect MotionFrameArea(const MotionLayers& layers);

// The layers moved by (dx, dy) within the frame, as padding around the picture moves them.
void OffsetMotionLayers(MotionLayers& layers, int32_t dx, int32_t dy);
