#pragma once
// Drawing text into a 24-bit bitmap. Stands in for a canvas's Font, TextExtent and
// TextOut with a clear brush.
//
// Called on the GUI thread only. The product implements it with QPainter (platform/qt);
// tests use a painter of known metrics.
#include <cstdint>
#include <string>

#include "graphics/bitmap.h"
#include "graphics/color.h"

namespace platform {

// A font as a canvas holds it. Size is in points (at 96 pixels per inch, as on the
// screen); Color is 0x00BBGGRR. Stands in for TFont.
struct Font {
    std::string Name = "Sans Serif";
    int32_t Size = 8;
    TColor Color = clBlack;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    // When positive, the font's height in pixels, which then replaces Size.
    int32_t PixelHeight = 0;

    friend bool operator==(const Font&, const Font&) = default;
};

struct TextExtent {
    int32_t Width = 0;
    int32_t Height = 0;
};

class TextPainter {
public:
    virtual ~TextPainter() = default;
    // Width and height of text in font, as a one-line TextOut would cover.
    virtual TextExtent Measure(const Font& font, const std::string& text) = 0;
    // Draws text (UTF-8, one line) with its cell's top-left corner at (x, y), without a
    // box behind the letters; pixels outside target are left alone.
    virtual void Draw(Bitmap& target, int32_t x, int32_t y, const Font& font, const std::string& text) = 0;
};

}  // namespace platform
