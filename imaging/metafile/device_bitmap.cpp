// Bitmaps in metafiles: device-independent bitmaps stretched onto the picture (with the
// common raster operations) and pattern brushes.
#include <algorithm>

#include "graphics/stretch.h"
#include "imaging/byte_reader.h"
#include "imaging/dib.h"
#include "imaging/metafile/device.h"

namespace imaging::metafile {

namespace {

// The bitmap of a DIB, or nothing when it cannot be read.
std::optional<Bitmap> ReadDib(std::span<const uint8_t> dib, size_t pixelOffset, const char* format)
{
    try {
        return DecodeDib(dib, pixelOffset, false, format).Pixels;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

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
    Charge(clip.Area() / 64);
    if (rop == kRopSrcCopy || (rop != kRopSrcPaint && rop != kRopSrcAnd && rop != kRopSrcInvert && rop != kRopNotSrcCopy)) {
        StretchCopy(m_picture.Pixels, dest.Left, dest.Top, static_cast<int32_t>(dw), static_cast<int32_t>(dh), bitmap,
                    source.Left, source.Top, RectWidth(source), RectHeight(source), &clip);
        return;
    }
    // Other operations: stretch into a scratch bitmap covering the visible part, then
    // combine byte by byte.
    const TRect visible = clip.Bounds();
    Bitmap scratch(RectWidth(visible), RectHeight(visible));
    StretchCopy(scratch, dest.Left - visible.Left, dest.Top - visible.Top, static_cast<int32_t>(dw),
                static_cast<int32_t>(dh), bitmap, source.Left, source.Top, RectWidth(source), RectHeight(source));
    for (const TRect& box : clip.Boxes())
        for (int32_t y = box.Top; y < box.Bottom; ++y) {
            uint8_t* d = m_picture.Pixels.Row(y) + 3 * box.Left;
            const uint8_t* s = scratch.Row(y - visible.Top) + 3 * (box.Left - visible.Left);
            for (int32_t n = 3 * (box.Right - box.Left); n > 0; --n)
                *d = ApplyRop(rop, *d, *s), ++d, ++s;
        }
}

void Device::StretchDib(PointD destA, PointD destB, TRect source, std::span<const uint8_t> dib, size_t pixelOffset,
                        uint32_t rop, bool sourceFromBottom)
{
    if (Recording())
        return;
    const std::optional<Bitmap> bitmap = ReadDib(dib, pixelOffset, m_format);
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

std::optional<Brush> Device::PatternBrush(std::span<const uint8_t> dib, size_t pixelOffset) const
{
    std::optional<Bitmap> bitmap = ReadDib(dib, pixelOffset, m_format);
    if (!bitmap)
        return std::nullopt;
    return Brush{BrushKind::Pattern, clBlack, 0, std::make_shared<const Bitmap>(std::move(*bitmap))};
}

}  // namespace imaging::metafile
