/*
 * Holds the show control's optional graphic and draws graphics onto bitmaps of three bytes per
 * pixel. Every Assign and Clear ends in Changed, which calls OnChange when it is set, even when
 * nothing differs. Opaque graphics are copied or stretched straight. For a graphic with alpha, the
 * alpha plane is turned into a bitmap holding coverage in each pixel's first byte, so it passes
 * through the same copy and stretch as the colour; BlendOver then mixes colour into the
 * destination by that coverage.
 */
#include "transitions/picture_holder.h"

#include <algorithm>

#include "graphics/draw.h"
#include "graphics/stretch.h"

void PictureHolder::Assign(imaging::Picture graphic)
{
    m_graphic = std::move(graphic);
    Changed();
}

void PictureHolder::Assign(Bitmap bitmap)
{
    imaging::Picture p;
    p.Pixels = std::move(bitmap);
    Assign(std::move(p));
}

void PictureHolder::Assign(const PictureHolder* other)
{
    // A graphic with 0 x 0 pixels is still copied; HasGraphic reports it as none either way.
    if (other && other->m_graphic)
        m_graphic = other->m_graphic;
    else
        m_graphic.reset();
    Changed();
}

void PictureHolder::Clear()
{
    m_graphic.reset();
    Changed();
}

void PictureHolder::Changed()
{
    if (OnChange)
        OnChange();
}

// Blends over dst at (x, y) the pixels of `pixels` weighted by the coverage in `alpha`
// (a bitmap whose blue byte holds the coverage).
static void BlendOver(Bitmap& dst, int32_t x, int32_t y, const Bitmap& pixels, const Bitmap& alpha)
{
    // Clipping to dst: for example, x = -10 with a 50-wide source on a 100-wide dst gives x0 = 10
    // and x1 = min(50, 110) = 50. The alpha bitmap is read with the pixels' bounds.
    const int32_t x0 = std::max(0, -x), y0 = std::max(0, -y);
    const int32_t x1 = std::min(pixels.Width(), dst.Width() - x);
    const int32_t y1 = std::min(pixels.Height(), dst.Height() - y);
    for (int32_t sy = y0; sy < y1; ++sy) {
        const uint8_t* s = pixels.Row(sy);
        const uint8_t* a = alpha.Row(sy);
        uint8_t* d = dst.Row(sy + y);
        for (int32_t sx = x0; sx < x1; ++sx) {
            const int cover = a[3 * sx];
            if (cover == 0)
                continue;
            uint8_t* p = d + 3 * (sx + x);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>((s[3 * sx + c] * cover + p[c] * (255 - cover) + 127) / 255);
        }
    }
}

static Bitmap AlphaAsBitmap(const imaging::Picture& graphic)
{
    Bitmap a(graphic.Width(), graphic.Height());
    for (int32_t y = 0; y < a.Height(); ++y) {
        uint8_t* row = a.Row(y);
        // The alpha plane is read row-major, with Width() bytes per row.
        const uint8_t* src = graphic.Alpha.data() + static_cast<size_t>(y) * graphic.Width();
        for (int32_t x = 0; x < a.Width(); ++x)
            row[3 * x] = src[x];
    }
    return a;
}

void DrawGraphic(Bitmap& dst, int32_t x, int32_t y, const imaging::Picture& graphic)
{
    if (!graphic.HasAlpha()) {
        Draw(dst, x, y, graphic.Pixels);
        return;
    }
    BlendOver(dst, x, y, graphic.Pixels, AlphaAsBitmap(graphic));
}

void StretchGraphic(Bitmap& dst, const TRect& dest, const imaging::Picture& graphic)
{
    const int32_t w = dest.Right - dest.Left, h = dest.Bottom - dest.Top;
    if (!graphic.HasAlpha()) {
        StretchCopy(dst, dest.Left, dest.Top, w, h, graphic.Pixels, 0, 0, graphic.Width(), graphic.Height());
        return;
    }
    // Only the alpha path checks the size, before it allocates the two w x h bitmaps.
    if (w <= 0 || h <= 0)
        return;
    // Stretch colour and coverage the same way, then blend the result in.
    Bitmap pixels(w, h), alpha(w, h);
    StretchCopy(pixels, 0, 0, w, h, graphic.Pixels, 0, 0, graphic.Width(), graphic.Height());
    StretchCopy(alpha, 0, 0, w, h, AlphaAsBitmap(graphic), 0, 0, graphic.Width(), graphic.Height());
    BlendOver(dst, dest.Left, dest.Top, pixels, alpha);
}
