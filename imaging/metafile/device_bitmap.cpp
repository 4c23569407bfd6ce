// Bitmaps in metafiles: device-independent bitmaps stretched onto the picture (with the
// common raster operations) and pattern brushes.
#include <algorithm>
#include <utility>
#include <vector>

#include "graphics/stretch.h"
#include "imaging/byte_reader.h"
#include "imaging/dib.h"
#include "imaging/metafile/device.h"

namespace imaging::metafile {

std::optional<Bitmap> Device::ReadBitmap(std::span<const uint8_t> dib, size_t pixelOffset)
{
    const int64_t claimed = std::min(DibPixels(dib), kMaxPicturePixels + 1);
    Charge(claimed / kPixelsPerUnit);
    try {
        Bitmap bitmap = DecodeDib(dib, pixelOffset, false, m_format).Pixels;
        // An embedded JPEG or PNG has its own size.
        const int64_t pixels = int64_t{bitmap.Width()} * bitmap.Height();
        if (pixels > claimed)
            Charge((pixels - claimed) / kPixelsPerUnit);
        return bitmap;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

namespace {

// True when the DIB's rows are stored bottom row first (a positive height), as most are.
bool BottomUp(std::span<const uint8_t> dib)
{
    if (dib.size() < 12)
        return true;
    ByteReader in(dib, "DIB");
    if (in.U32LE() == 12)
        return true;
    in.Skip(4);
    return in.S32LE() > 0;
}

// Scratch bitmaps cover the visible part of a copy a strip of rows at a time, so that a
// copy onto a large picture takes no second picture's worth of memory. The stretched copy
// maps each destination pixel alike wherever its target bitmap starts.
constexpr int32_t kStripPixels = 1 << 20;

// Calls draw(top, bottom, boxes) for strips of the clip's rows top to bottom, each at most
// kStripPixels of its bounds: boxes are the clip's boxes cut to the strip's rows.
template <typename Draw>
void ForStrips(const Region& clip, const TRect& visible, Draw draw)
{
    const int32_t rows = std::max(1, kStripPixels / std::max(1, RectWidth(visible)));
    const std::vector<TRect>& boxes = clip.Boxes();
    std::vector<TRect> cut;
    for (int32_t top = visible.Top; top < visible.Bottom; top += std::min(rows, visible.Bottom - top)) {
        const int32_t bottom = top + std::min(rows, visible.Bottom - top);
        cut.clear();
        auto it = std::partition_point(boxes.begin(), boxes.end(), [top](const TRect& b) { return b.Bottom <= top; });
        for (; it != boxes.end() && it->Top < bottom; ++it)
            cut.push_back(TRect{it->Left, std::max(it->Top, top), it->Right, std::min(it->Bottom, bottom)});
        draw(top, bottom, cut);
    }
}

uint8_t ApplyRop(uint32_t rop, uint8_t dst, uint8_t src)
{
    switch (rop) {
    case kRopSrcPaint: return dst | src;
    case kRopSrcAnd: return dst & src;
    case kRopSrcInvert: return dst ^ src;
    case kRopNotSrcCopy: return static_cast<uint8_t>(~src);
    default: return src;
    }
}

}  // namespace

void Device::DrawBitmap(const Bitmap& bitmap, const TRect& dest, const TRect& source, uint32_t rop)
{
    if (rop == kRopNoOp || bitmap.Empty())
        return;
    const int64_t dw = int64_t{dest.Right} - dest.Left, dh = int64_t{dest.Bottom} - dest.Top;
    // A mirrored axis from x with extent -w covers x - w + 1 .. x.
    const TRect area{dw < 0 ? dest.Right + 1 : dest.Left, dh < 0 ? dest.Bottom + 1 : dest.Top,
                     dw < 0 ? dest.Left + 1 : dest.Right, dh < 0 ? dest.Top + 1 : dest.Bottom};
    const Region clip = Clipped(Region::FromRect(area));
    if (clip.IsEmpty())
        return;
    Charge(static_cast<int64_t>(clip.Boxes().size()) + clip.Area() / 64);
    if (rop == kRopSrcCopy || (rop != kRopSrcPaint && rop != kRopSrcAnd && rop != kRopSrcInvert && rop != kRopNotSrcCopy)) {
        StretchCopy(m_picture.Pixels, dest.Left, dest.Top, static_cast<int32_t>(dw), static_cast<int32_t>(dh), bitmap,
                    source.Left, source.Top, RectWidth(source), RectHeight(source), &clip);
        return;
    }
    // Other operations: stretch into a scratch bitmap covering the visible part, then
    // combine byte by byte.
    const TRect visible = clip.Bounds();
    ForStrips(clip, visible, [&](int32_t top, int32_t bottom, std::span<const TRect> boxes) {
        Bitmap scratch(RectWidth(visible), bottom - top);
        StretchCopy(scratch, dest.Left - visible.Left, dest.Top - top, static_cast<int32_t>(dw), static_cast<int32_t>(dh),
                    bitmap, source.Left, source.Top, RectWidth(source), RectHeight(source));
        for (const TRect& box : boxes)
            for (int32_t y = box.Top; y < box.Bottom; ++y) {
                uint8_t* d = m_picture.Pixels.Row(y) + 3 * box.Left;
                const uint8_t* s = scratch.Row(y - top) + 3 * (box.Left - visible.Left);
                for (int32_t n = 3 * (box.Right - box.Left); n > 0; --n)
                    *d = ApplyRop(rop, *d, *s), ++d, ++s;
            }
    });
}

void Device::StretchDib(PointD destA, PointD destB, TRect source, std::span<const uint8_t> dib, size_t pixelOffset,
                        uint32_t rop, bool sourceFromBottom)
{
    if (Recording())
        return;
    const std::optional<Bitmap> bitmap = ReadBitmap(dib, pixelOffset);
    if (!bitmap)
        return;
    if (sourceFromBottom && BottomUp(dib)) {
        // The source's y counts from the bitmap's bottom row.
        const int64_t top = int64_t{bitmap->Height()} - source.Bottom;
        source = TRect{source.Left, static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN / 2, INT32_MAX / 2)),
                       source.Right,
                       static_cast<int32_t>(std::clamp<int64_t>(top + RectHeight(source), INT32_MIN / 2, INT32_MAX / 2))};
    }
    // The destination keeps its direction: a negative extent mirrors.
    const TPoint a = Pixel(destA), b = Pixel(destB);
    DrawBitmap(*bitmap, TRect{a.X, a.Y, b.X, b.Y}, source, rop);
}

namespace {

// The alpha bytes of an uncompressed 32-bit DIB as a grey bitmap (each pixel's alpha in all
// three channels), rows top-down like the colour bitmap DecodeDib gives; nullopt for any
// other kind of DIB.
std::optional<Bitmap> ReadDibAlpha(std::span<const uint8_t> dib, size_t pixelOffset, const Bitmap& colour)
{
    if (dib.size() < 40)
        return std::nullopt;
    ByteReader in(dib, "DIB");
    const uint32_t headerSize = in.U32LE();
    in.Skip(4);
    const int32_t rawHeight = in.S32LE();  // negative: rows top-down
    in.Skip(2);
    const uint16_t bpp = in.U16LE();
    const uint32_t compression = in.U32LE();
    if (bpp != 32 || (compression != 0 && compression != 3) || headerSize < 40)
        return std::nullopt;
    const size_t offset = pixelOffset ? pixelOffset : headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
    const int32_t w = colour.Width(), h = colour.Height();
    if (offset > dib.size() || (dib.size() - offset) / 4 / static_cast<size_t>(w) < static_cast<size_t>(h))
        return std::nullopt;
    Bitmap alpha(w, h);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t row = rawHeight < 0 ? y : h - 1 - y;
        const uint8_t* src = dib.data() + offset + (static_cast<size_t>(row) * w) * 4;
        uint8_t* dst = alpha.Row(y);
        for (int32_t x = 0; x < w; ++x, dst += 3)
            dst[0] = dst[1] = dst[2] = src[4 * x + 3];
    }
    return alpha;
}

}  // namespace

void Device::AlphaBlendDib(PointD destA, PointD destB, TRect source, std::span<const uint8_t> dib, size_t pixelOffset,
                           uint32_t blend)
{
    if (Recording())
        return;
    const std::optional<Bitmap> colour = ReadBitmap(dib, pixelOffset);
    if (!colour)
        return;
    const uint32_t constant = (blend >> 16) & 0xFF;
    // Its coverage is a second bitmap of the same size.
    Charge(int64_t{colour->Width()} * colour->Height() / kPixelsPerUnit);
    std::optional<Bitmap> alpha = ((blend >> 24) & 1) ? ReadDibAlpha(dib, pixelOffset, *colour) : std::nullopt;
    if (!alpha) {
        alpha.emplace(colour->Width(), colour->Height());
        alpha->Fill(clWhite);
    }
    const TPoint a = Pixel(destA), b = Pixel(destB);
    const TRect dest{a.X, a.Y, b.X, b.Y};
    const int64_t dw = int64_t{dest.Right} - dest.Left, dh = int64_t{dest.Bottom} - dest.Top;
    const TRect area{dw < 0 ? dest.Right + 1 : dest.Left, dh < 0 ? dest.Bottom + 1 : dest.Top,
                     dw < 0 ? dest.Left + 1 : dest.Right, dh < 0 ? dest.Top + 1 : dest.Bottom};
    const Region clip = Clipped(Region::FromRect(area));
    if (clip.IsEmpty())
        return;
    Charge(static_cast<int64_t>(clip.Boxes().size()) + clip.Area() / 16);
    // Both planes stretched alike into scratch bitmaps over the visible part; then each
    // pixel is source (premultiplied) plus what it covers of the picture.
    const TRect visible = clip.Bounds();
    ForStrips(clip, visible, [&](int32_t top, int32_t bottom, std::span<const TRect> boxes) {
        Bitmap ink(RectWidth(visible), bottom - top), cover(RectWidth(visible), bottom - top);
        for (auto [from, to] : {std::pair<const Bitmap*, Bitmap*>{&*colour, &ink}, {&*alpha, &cover}})
            StretchCopy(*to, dest.Left - visible.Left, dest.Top - top, static_cast<int32_t>(dw), static_cast<int32_t>(dh),
                        *from, source.Left, source.Top, RectWidth(source), RectHeight(source));
        for (const TRect& box : boxes)
            for (int32_t y = box.Top; y < box.Bottom; ++y) {
                uint8_t* d = m_picture.Pixels.Row(y) + 3 * box.Left;
                const uint8_t* s = ink.Row(y - top) + 3 * (box.Left - visible.Left);
                const uint8_t* c = cover.Row(y - top) + 3 * (box.Left - visible.Left);
                for (int32_t n = 3 * (box.Right - box.Left); n > 0; --n, ++d, ++s, ++c) {
                    const uint32_t src = *s * constant / 255, srcAlpha = *c * constant / 255;
                    *d = static_cast<uint8_t>(std::min<uint32_t>(255, src + *d * (255 - srcAlpha) / 255));
                }
            }
    });
}

std::optional<Brush> Device::PatternBrush(std::span<const uint8_t> dib, size_t pixelOffset)
{
    std::optional<Bitmap> bitmap = ReadBitmap(dib, pixelOffset);
    if (!bitmap)
        return std::nullopt;
    // Patterns are tiled from the picture's corner, so no pixel of a pattern beyond the
    // picture's own width or height is ever drawn: the brush keeps only the part that is,
    // charged as kept for as long as the picture is played.
    const int32_t w = std::min(bitmap->Width(), Width()), h = std::min(bitmap->Height(), Height());
    if (w < bitmap->Width() || h < bitmap->Height()) {
        Bitmap part(w, h);
        for (int32_t y = 0; y < h; ++y)
            std::copy_n(bitmap->Row(y), 3 * size_t(w), part.Row(y));
        bitmap = std::move(part);
    }
    Charge(int64_t{w} * h / kPixelsPerUnit);
    return Brush{BrushKind::Pattern, clBlack, 0, std::make_shared<const Bitmap>(std::move(*bitmap))};
}

}  // namespace imaging::metafile
