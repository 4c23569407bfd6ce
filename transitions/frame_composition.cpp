// Where the frame sits in the control and how the control paints itself: placement,
// the aspect-keeping fit, tiling, the paint buffer, and mapping frame rectangles to the
// host window for repainting.
#include <algorithm>

#include "graphics/draw.h"
#include "graphics/muldiv.h"
#include "graphics/stretch.h"
#include "transitions/pelmoscreen.h"

namespace {

TRect Intersect(const TRect& a, const TRect& b)
{
    return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
}

bool IsEmpty(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

TRect Offset(TRect r, int32_t dx, int32_t dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

}  // namespace

void TCustomPelmoscreen::UpdatePlacement()
{
    if (m_screenBitmap.Empty())
        return;
    const int32_t sw = m_screenBitmap.Width(), sh = m_screenBitmap.Height();
    // Placement keeps the frame's size and moves only its corner: centred, a frame 800 wide in a
    // client 640 wide gets Left = (640 - 800) / 2 = -80.
    m_pictureBounds = TRect{0, 0, sw, sh};
    // A frame larger than the client area gets negative offsets and is cut evenly.
    if (m_center)
        m_pictureBounds = Offset(m_pictureBounds, (m_width - sw) / 2, (m_height - sh) / 2);
}

// The relatively tighter side sets the scale: s 400 x 300 into b 800 x 800 gives 800/300 >
// 800/400, so w = 800, h = 300 * 800 / 400 = 600, placed 100 below b's top.
TRect TCustomPelmoscreen::FitRect(const TRect& s, const TRect& b)
{
    const int32_t sw = RectWidth(s), sh = RectHeight(s), bw = RectWidth(b), bh = RectHeight(b);
    int32_t w, h;
    if (static_cast<double>(bh) / sh > static_cast<double>(bw) / sw) {
        w = bw;
        h = MulDiv(sh, bw, sw);
    } else {
        w = MulDiv(sw, bh, sh);
        h = bh;
    }
    return Offset(TRect{0, 0, w, h}, b.Left + (bw - w) / 2, b.Top + (bh - h) / 2);
}

void TCustomPelmoscreen::TileDraw(Bitmap& canvas, const TRect& r, const imaging::Picture* graphic, const Region* clip)
{
    if (!graphic || graphic->Pixels.Empty())
        return;
    const int32_t gw = graphic->Width(), gh = graphic->Height();
    // One cell more than fits is counted in each direction, even when r divides evenly: a 100-high
    // r with 25-high cells gives 5 rows.
    const int32_t rows = RectHeight(r) / gh + 1, columns = RectWidth(r) / gw + 1;
    // The last row and column may stick out of r; only what clip needs is drawn.
    TRect covered{r.Left, r.Top, r.Left + columns * gw, r.Top + rows * gh};
    if (clip)
        covered = Intersect(covered, clip->Bounds());
    if (IsEmpty(covered))
        return;
    if (!graphic->HasAlpha()) {
        // Opaque tiles are laid in one call, phased from r's corner however covered was clipped.
        Tile(canvas, covered, graphic->Pixels, TPoint{r.Left, r.Top});
        return;
    }
    // With alpha, each cell touching covered is drawn whole over what the canvas holds.
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            const TRect cell{r.Left + j * gw, r.Top + i * gh, r.Left + (j + 1) * gw, r.Top + (i + 1) * gh};
            if (!IsEmpty(Intersect(cell, covered)))
                DrawGraphic(canvas, cell.Left, cell.Top, *graphic);
        }
}

void TCustomPelmoscreen::HandlePaint(const TRect& update)
{
    // Only the GUI thread paints, and m_painting turns away a paint entered from within Paint; the
    // flag is cleared on every exit, an exception included, which is rethrown.
    if (!OnGuiThread() || m_painting)
        return;
    m_painting = true;
    try {
        Paint(update);
    } catch (...) {
        m_painting = false;
        throw;
    }
    m_painting = false;
}

// Composes PaintBuffer where update needs it; the pixels there are those a composition
// of the whole buffer would give.
void TCustomPelmoscreen::Paint(const TRect& update)
{
    const TRect client = ClientRect();
    if (m_paintBuffer.Width() != m_width || m_paintBuffer.Height() != m_height)
        m_paintBuffer.SetSize(m_width, m_height);
    const TRect area = Intersect(update, client);
    if (IsEmpty(area))
        return;
    const Region clip = Region::FromRect(area);

    // Colour, then background, then frame, each over the last; the fill and the clipped background
    // copies stay within area.
    m_paintBuffer.FillRect(area, m_color);
    if (m_bgPicture.HasGraphic()) {
        const imaging::Picture& bg = m_bgPicture.Graphic();
        switch (m_bgMode) {
        case bmTiled: TileDraw(m_paintBuffer, client, &bg, &clip); break;
        case bmStretched:
            if (bg.HasAlpha())
                StretchGraphic(m_paintBuffer, client, bg);
            else
                StretchCopy(m_paintBuffer, 0, 0, m_width, m_height, bg.Pixels, 0, 0, bg.Width(), bg.Height(), &clip);
            break;
        case bmCentered:
            DrawGraphic(m_paintBuffer, (m_width - bg.Width()) / 2, (m_height - bg.Height()) / 2, bg);
            break;
        case bmNone: break;
        }
    }

    // The frame bitmap is read under m_screenLock; an empty one leaves colour and background
    // showing.
    std::lock_guard lock(m_screenLock);
    if (m_screenBitmap.Empty())
        return;
    const int32_t sw = m_screenBitmap.Width(), sh = m_screenBitmap.Height();
    if (!m_stretch) {
        // Unstretched, the frame is copied 1:1 from m_pictureBounds' corner, only its part inside
        // area; Offset turns that part back into frame coordinates.
        const TRect placed{m_pictureBounds.Left, m_pictureBounds.Top, m_pictureBounds.Left + sw,
                           m_pictureBounds.Top + sh};
        const TRect part = Intersect(placed, area);
        if (!IsEmpty(part))
            CopyRect(m_paintBuffer, part.Left, part.Top, m_screenBitmap,
                     Offset(part, -m_pictureBounds.Left, -m_pictureBounds.Top));
    } else {
        // Stretched, the frame fills the client, or with m_stretchFine the largest centred
        // rectangle of its proportions; clip keeps the copy within area.
        const TRect d = m_stretchFine ? FitRect(m_pictureBounds, client) : client;
        StretchCopy(m_paintBuffer, d.Left, d.Top, RectWidth(d), RectHeight(d), m_screenBitmap, 0, 0, sw, sh, &clip);
    }
}

void TCustomPelmoscreen::InvalidateFrameRect(TRect r)
{
    // The frame rectangle is scaled as the paint stretches it: a frame 400 wide shown 800 wide
    // turns r.Left = 100 into d.Left + 200.
    if (m_stretch) {
        const TRect d = m_stretchFine ? FitRect(m_pictureBounds, ClientRect()) : ClientRect();
        const int32_t pw = RectWidth(m_pictureBounds), ph = RectHeight(m_pictureBounds);
        if (pw <= 0 || ph <= 0)
            return;
        r = TRect{d.Left + MulDiv(r.Left, RectWidth(d), pw), d.Top + MulDiv(r.Top, RectHeight(d), ph),
                  d.Left + MulDiv(r.Right, RectWidth(d), pw), d.Top + MulDiv(r.Bottom, RectHeight(d), ph)};
    } else {
        if (m_center)
            r = Offset(r, m_pictureBounds.Left, m_pictureBounds.Top);
        r = Intersect(r, m_pictureBounds);
    }
    // Nothing is sent while destroying, without a host, or for a rectangle that maps to nothing;
    // the host gets coordinates offset by the control's position.
    if (m_destroying || !m_host || IsEmpty(r))
        return;
    m_host->InvalidateRect(Offset(r, m_left, m_top));
}

void TCustomPelmoscreen::SizeToPicture()
{
    if (m_picture.HasGraphic() && m_align == alNone)
        SetBounds(m_left, m_top, m_picture.Width(), m_picture.Height());
}

void TCustomPelmoscreen::Resized()
{
    if (!m_picture.HasGraphic())
        return;
    // Placement depends on the client size, so it is recomputed first; the repaint is skipped
    // while a paint is under way.
    UpdatePlacement();
    if (!m_screenBitmap.Empty() && !m_painting)
        Invalidate();
}
