#pragma once
// Captions that stay readable on any photo: the text drawn once into a coverage mask, then
// an outline, a soft shadow or a translucent band in the contrasting colour laid under it.
// Works with any text painter, as it asks it for nothing but one plain drawing.
#include <cstdint>
#include <string>

#include "graphics/bitmap.h"
#include "platform/text_painter.h"
#include "transitions/show_settings.h"

// Black for a light colour, white for a dark one.
TColor ContrastingColor(TColor color);

// How far the style reaches beyond the text's own box on each side, in pixels, for text
// textHeight pixels high; 0 for Plain.
int32_t CaptionStyleMargin(TCaptionStyle style, int32_t textHeight);

// Draws text with its cell's top-left corner at (x, y) in style; extent is the text's
// measure in font. Plain draws exactly as painter.Draw does.
void DrawStyledCaption(Bitmap& canvas, int32_t x, int32_t y, platform::TextPainter& painter,
                       const platform::Font& font, const std::string& text, platform::TextExtent extent,
                       TCaptionStyle style);
