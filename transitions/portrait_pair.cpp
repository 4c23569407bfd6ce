#include "transitions/portrait_pair.h"

#include <algorithm>

#include "graphics/area_scale.h"
#include "graphics/draw.h"
#include "graphics/muldiv.h"
#include "graphics/stretch.h"

namespace {

// A hundredth of the screen's width, so the gap looks the same on every screen, and never
// so thin that the two photos seem to touch.
constexpr int32_t kGapPerWidth = 100;
constexpr int32_t kMinGap = 2;

// A side of a pair: its picture at width x height, drawn into dst at x.
void DrawSide(Bitmap& dst, int32_t x, const imaging::Picture& picture, int32_t width, int32_t height, TColor color,
              bool smooth)
{
    const Bitmap flat = picture.HasAlpha() ? picture.Flatten(color) : Bitmap();
    const Bitmap& src = picture.HasAlpha() ? flat : picture.Pixels;
    if (smooth && width <= src.Width() && height <= src.Height())
        Draw(dst, x, 0, AreaScale(src, width, height));
    else
        StretchCopy(dst, x, 0, width, height, src, 0, 0, src.Width(), src.Height());
}

}  // namespace

int32_t PortraitPairGap(int32_t width)
{
    return std::max(kMinGap, width / kGapPerWidth);
}

std::optional<PortraitPair> PairPortraits(int32_t leftWidth, int32_t leftHeight, int32_t rightWidth,
                                          int32_t rightHeight, int32_t width, int32_t height)
{
    if (leftWidth <= 0 || rightWidth <= 0 || width <= 0 || height <= 0)
        return std::nullopt;
    // A square is no portrait: two of them side by side would be a landscape cut in two.
    if (leftHeight <= leftWidth || rightHeight <= rightWidth)
        return std::nullopt;
    PortraitPair pair;
    pair.height = height;
    pair.leftWidth = std::max(1, MulDiv(leftWidth, height, leftHeight));
    pair.rightWidth = std::max(1, MulDiv(rightWidth, height, rightHeight));
    pair.gap = PortraitPairGap(width);
    if (int64_t{pair.leftWidth} + pair.gap + pair.rightWidth > width)
        return std::nullopt;
    return pair;
}

bool PairsPortraits(const TShowSettings& settings)
{
    return settings.PairPortraits &&
           (settings.ImageSize == TImageSize::ShrinkToFit || settings.ImageSize == TImageSize::ScaleToFit);
}

int32_t FullWidthOf(const imaging::Picture& picture)
{
    return picture.FullWidth > 0 ? picture.FullWidth : picture.Width();
}

int32_t FullHeightOf(const imaging::Picture& picture)
{
    return picture.FullWidth > 0 ? picture.FullHeight : picture.Height();
}

imaging::Picture ComposePortraitPair(const imaging::Picture& left, const imaging::Picture& right,
                                     const PortraitPair& pair, TColor color, bool smooth)
{
    imaging::Picture composed;
    composed.Pixels = Bitmap(pair.Width(), pair.height);
    composed.Pixels.Fill(color);
    DrawSide(composed.Pixels, 0, left, pair.leftWidth, pair.height, color, smooth);
    DrawSide(composed.Pixels, pair.leftWidth + pair.gap, right, pair.rightWidth, pair.height, color, smooth);
    return composed;
}
