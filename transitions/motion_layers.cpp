/*
 * Builds and draws the layers that let a prepared picture move under a caption that stays put.
 * MakeCaptionLayer renders the caption over black and over white and keeps the frame's pixels
 * under it; DrawMotionFrame zooms the picture into its place and recombines those layers over it
 * pixel by pixel. Offsetting moves place and caption box together.
 */
#include "transitions/motion_layers.h"

#include <algorithm>

#include "graphics/draw.h"

namespace {

TRect Offset(TRect r, int32_t dx, int32_t dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// The smallest rectangle holding a and b.
TRect Bounding(const TRect& a, const TRect& b)
{
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

bool Inside(const TRect& r, int32_t x, int32_t y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

}  // namespace

std::optional<CaptionLayer> MakeCaptionLayer(const CaptionDraw& draw, const TRect& box, const Bitmap& under)
{
    const TRect cut = IntersectRect(box, under.Bounds());
    if (IsRectEmpty(cut))
        return std::nullopt;
    const int32_t w = RectWidth(cut), h = RectHeight(cut);
    const auto over = [&](TColor colour) {
        Bitmap canvas(w, h);
        canvas.Fill(colour);
        // The canvas starts at the cut's corner, so draw gets the frame's origin at (-cut.Left,
        // -cut.Top).
        draw(canvas, -cut.Left, -cut.Top);
        return canvas;
    };
    CaptionLayer layer;
    layer.Box = cut;
    layer.OnBlack = over(clBlack);
    layer.Through = over(clWhite);
    // Through is white minus black, clamped at zero: a pixel the caption covers at half strength
    // reads about c/2 over black and c/2 + 128 over white, so Through is about 128.
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* t = layer.Through.Row(y);
        const uint8_t* b = layer.OnBlack.Row(y);
        for (int32_t i = 0; i < 3 * w; ++i)
            t[i] = static_cast<uint8_t>(t[i] > b[i] ? t[i] - b[i] : 0);
    }
    layer.Under = Bitmap(w, h);
    CopyRect(layer.Under, 0, 0, under, cut);
    return layer;
}

void DrawMotionFrame(Bitmap& frame, const MotionLayers& layers, const ZoomWindow& window)
{
    BilinearZoom(frame, layers.Place, layers.Picture, window);
    if (!layers.Caption)
        return;
    const CaptionLayer& c = *layers.Caption;
    const TRect box = IntersectRect(c.Box, frame.Bounds());
    for (int32_t y = box.Top; y < box.Bottom; ++y) {
        const int32_t ly = y - c.Box.Top;
        const uint8_t* black = c.OnBlack.Row(ly);
        const uint8_t* through = c.Through.Row(ly);
        const uint8_t* under = c.Under.Row(ly);
        uint8_t* out = frame.Row(y);
        for (int32_t x = box.Left; x < box.Right; ++x) {
            const int32_t lx = 3 * (x - c.Box.Left);
            // Inside the picture's place the frame holds the moved picture; beside it, what
            // was under the caption.
            const uint8_t* base = Inside(layers.Place, x, y) ? out + 3 * x : under + lx;
            for (int32_t k = 0; k < 3; ++k) {
                // Rounded per channel: black 60, through 128, base 200 gives 60 + 25727 / 255 = 60
                // + 100 = 160; sums above 255 are clamped.
                const int32_t v = black[lx + k] + (through[lx + k] * base[k] + 127) / 255;
                out[3 * x + k] = static_cast<uint8_t>(v > 255 ? 255 : v);
            }
        }
    }
}

TRect MotionFrameArea(const MotionLayers& layers)
{
    // Without a caption only the picture's place changes.
    return layers.Caption ? Bounding(layers.Place, layers.Caption->Box) : layers.Place;
}

void OffsetMotionLayers(MotionLayers& layers, int32_t dx, int32_t dy)
{
    layers.Place = Offset(layers.Place, dx, dy);
    if (layers.Caption)
        layers.Caption->Box = Offset(layers.Caption->Box, dx, dy);
}
