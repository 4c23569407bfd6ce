#include "transitions/caption_style.h"

#include <algorithm>
#include <vector>

namespace {

// How much of each pixel the letters cover, 0..255, row by row.
struct Coverage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> a;

    uint8_t& at(int32_t x, int32_t y) { return a[static_cast<size_t>(y) * width + x]; }
    uint8_t at(int32_t x, int32_t y) const { return a[static_cast<size_t>(y) * width + x]; }
};

// The text in white on black in a box margin pixels larger than its extent on each side;
// the green channel is the painter's own anti-aliased coverage.
Coverage TextCoverage(platform::TextPainter& painter, const platform::Font& font, const std::string& text,
                      platform::TextExtent extent, int32_t margin)
{
    Coverage c;
    c.width = std::max(extent.Width, 0) + 2 * margin;
    c.height = std::max(extent.Height, 0) + 2 * margin;
    Bitmap mask(c.width, c.height);
    platform::Font white = font;
    white.Color = clWhite;
    painter.Draw(mask, margin, margin, white, text);
    c.a.resize(static_cast<size_t>(c.width) * c.height);
    for (int32_t y = 0; y < c.height; ++y) {
        const uint8_t* row = mask.Row(y);
        for (int32_t x = 0; x < c.width; ++x)
            c.at(x, y) = row[3 * x + 1];
    }
    return c;
}

// Each pixel takes the largest (grow) or the mean (blur) of the 2r + 1 pixels around it
// along one axis; two passes make the square's.
Coverage Pass(const Coverage& in, int32_t r, bool horizontal, bool grow)
{
    Coverage out = in;
    const int32_t lines = horizontal ? in.height : in.width;
    const int32_t length = horizontal ? in.width : in.height;
    for (int32_t line = 0; line < lines; ++line) {
        auto get = [&](int32_t i) { return horizontal ? in.at(i, line) : in.at(line, i); };
        for (int32_t i = 0; i < length; ++i) {
            int32_t value = 0;
            for (int32_t k = std::max(0, i - r); k <= std::min(length - 1, i + r); ++k)
                value = grow ? std::max<int32_t>(value, get(k)) : value + get(k);
            if (!grow)
                value /= 2 * r + 1;
            (horizontal ? out.at(i, line) : out.at(line, i)) = static_cast<uint8_t>(value);
        }
    }
    return out;
}

Coverage Grow(const Coverage& c, int32_t r)
{
    return Pass(Pass(c, r, true, true), r, false, true);
}

Coverage Blur(const Coverage& c, int32_t r)
{
    return Pass(Pass(c, r, true, false), r, false, false);
}

uint8_t Mix(uint8_t under, uint8_t over, int32_t alpha)
{
    return static_cast<uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

void Blend(Bitmap& canvas, int32_t x, int32_t y, TColor color, int32_t alpha)
{
    if (alpha <= 0 || x < 0 || y < 0 || x >= canvas.Width() || y >= canvas.Height())
        return;
    uint8_t* p = canvas.Row(y) + 3 * x;
    p[0] = Mix(p[0], GetBValue(color), alpha);
    p[1] = Mix(p[1], GetGValue(color), alpha);
    p[2] = Mix(p[2], GetRValue(color), alpha);
}

// Lays coverage c, its box's top-left corner at (x, y) and shifted by (dx, dy), over
// canvas in color, at strength / 255 of its coverage.
void Lay(Bitmap& canvas, int32_t x, int32_t y, const Coverage& c, TColor color, int32_t dx = 0, int32_t dy = 0,
         int32_t strength = 255)
{
    for (int32_t j = 0; j < c.height; ++j)
        for (int32_t i = 0; i < c.width; ++i)
            if (const uint8_t a = c.at(i, j))
                Blend(canvas, x + i + dx, y + j + dy, color, a * strength / 255);
}

}  // namespace

TColor ContrastingColor(TColor color)
{
    const int32_t luma = 299 * GetRValue(color) + 587 * GetGValue(color) + 114 * GetBValue(color);
    return luma >= 128 * 1000 ? clBlack : clWhite;
}

int32_t CaptionStyleMargin(TCaptionStyle style, int32_t textHeight)
{
    switch (style) {
    case TCaptionStyle::Outline: return std::max(1, (textHeight + 6) / 12);
    case TCaptionStyle::Shadow: return std::max(2, textHeight / 6);
    case TCaptionStyle::Band: return std::max(2, textHeight / 4);
    case TCaptionStyle::Plain: break;
    }
    return 0;
}

void DrawStyledCaption(Bitmap& canvas, int32_t x, int32_t y, platform::TextPainter& painter,
                       const platform::Font& font, const std::string& text, platform::TextExtent extent,
                       TCaptionStyle style)
{
    const int32_t m = CaptionStyleMargin(style, extent.Height);
    if (m == 0 || extent.Width <= 0 || extent.Height <= 0) {
        painter.Draw(canvas, x, y, font, text);
        return;
    }
    const Coverage letters = TextCoverage(painter, font, text, extent, m);
    const TColor contrast = ContrastingColor(font.Color);
    const int32_t left = x - m, top = y - m;
    switch (style) {
    case TCaptionStyle::Outline:
        Lay(canvas, left, top, Grow(letters, m), contrast);
        break;
    case TCaptionStyle::Shadow: {
        // Offset by a third of the margin, blurred over the rest, three quarters strong.
        const int32_t offset = std::max(1, m / 3);
        Lay(canvas, left, top, Blur(Grow(letters, 1), std::max(1, m - offset)), contrast, offset, offset, 230);
        break;
    }
    case TCaptionStyle::Band:
        for (int32_t j = 0; j < letters.height; ++j)
            for (int32_t i = 0; i < letters.width; ++i)
                Blend(canvas, left + i, top + j, contrast, 150);
        break;
    case TCaptionStyle::Plain: break;
    }
    Lay(canvas, left, top, letters, font.Color);
}
