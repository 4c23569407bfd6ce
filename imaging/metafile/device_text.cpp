// Text output: the font's height, weight, slant and turn, the text colour, the background
// (the letters' cell in opaque mode, the record's rectangle when asked) and the alignment
// of the reference point (left, centre or right; top, baseline or bottom).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "imaging/metafile/device.h"
#include "imaging/metafile/text_engine.h"

namespace imaging::metafile {

void Device::TextOut(PointD at, std::span<const char32_t> codes, uint32_t options,
                     const std::optional<std::array<PointD, 2>>& rect, std::span<const int32_t> dx)
{
    if (Recording())
        return;
    if (rect && (options & kTextOpaque))
        PaintColor(Region::FromRect(Box((*rect)[0], (*rect)[1])), m_dc.BkColor);
    if (codes.empty() || (options & kTextGlyphIndex))
        return;
    const bool updateCp = (m_dc.TextAlign & kAlignUpdateCp) != 0;
    const PointD reference = updateCp ? m_dc.Current : at;

    // The font's size and direction on the picture.
    const Font& font = m_dc.CurrentFont;
    const PointD origin = ToPicture({0, 0});
    const PointD unitX = ToPicture({1, 0}), unitY = ToPicture({0, 1});
    const double scaleX = std::hypot(unitX.X - origin.X, unitX.Y - origin.Y);
    const double scaleY = std::hypot(unitY.X - origin.X, unitY.Y - origin.Y);
    const double height = font.Height == 0 ? 12 : std::abs(double(font.Height)) * scaleY;
    // The baseline's direction: the escapement turns the logical x axis counter-clockwise
    // as the picture shows it.
    const double turn = font.Escapement / 10.0 * std::numbers::pi / 180;
    const double axis = std::atan2(-(unitX.Y - origin.Y), unitX.X - origin.X);
    const double angle = axis + turn;
    TextEngine& engine = Text();
    const double em = engine.EmForHeight(font, height);
    if (!(em >= 1) || !engine.Select(font, em, angle))
        return;
    // Each letter is looked up; the ones on the picture are rasterised, charged below.
    Charge(static_cast<int64_t>(codes.size()) * 16);

    // Advances along the baseline, in 26.6 pixels.
    std::vector<int64_t> advances(codes.size());
    int64_t total = 0;
    for (size_t k = 0; k < codes.size(); ++k) {
        advances[k] = k < dx.size() ? static_cast<int64_t>(std::llround(std::clamp(dx[k] * scaleX, -1e6, 1e6) * 64))
                                    : engine.Advance(codes[k]);
        total += advances[k];
    }
    // Where the first letter's baseline origin lies: move along the baseline for the
    // horizontal alignment and across it for the vertical one.
    const double ux = std::cos(angle), uy = -std::sin(angle);  // along the baseline, on the picture
    const double vx = -uy, vy = ux;                              // down across it
    const uint32_t horizontal = m_dc.TextAlign & kAlignCenter, vertical = m_dc.TextAlign & kAlignBaseline;
    const double along = horizontal == kAlignCenter ? -total / 128.0 : horizontal == kAlignRight ? -total / 64.0 : 0;
    const double down = vertical == kAlignBaseline ? 0 : vertical == kAlignBottom ? -engine.Descent() : engine.Ascent();
    const PointD ref = ToPicture(reference);
    const double bx = ref.X + along * ux + down * vx, by = ref.Y + along * uy + down * vy;
    if (!(std::abs(bx) < 1e8 && std::abs(by) < 1e8))
        return;

    auto cellPolygon = [&](double from, double to, double above, double below) {
        auto corner = [&](double a, double d) {
            return TPoint{static_cast<int32_t>(std::lround(bx + a * ux + d * vx)),
                          static_cast<int32_t>(std::lround(by + a * uy + d * vy))};
        };
        return std::vector<TPoint>{corner(from, -above), corner(to, -above), corner(to, below), corner(from, below)};
    };
    if (m_dc.BkMode == kOpaque) {
        const std::vector<TPoint> cell = cellPolygon(0, total / 64.0, engine.Ascent(), engine.Descent());
        const int32_t four = 4;
        PaintColor(PolygonRegion(cell, std::span(&four, 1), PolyFill::Winding), m_dc.BkColor);
    }

    // Letters are inked where the clip (looked up, not copied) and the record's rectangle,
    // when it clips, let them.
    std::optional<Region> cut;
    TRect bounds = m_picture.Pixels.Bounds();
    if (rect && (options & kTextClipped)) {
        cut = Clipped(Region::FromRect(Box((*rect)[0], (*rect)[1])));
        bounds = cut->Bounds();
    }
    const TColor color = m_dc.TextColor;
    ClipProbe clip(*this);
    std::optional<RegionProbe> cutProbe;
    if (cut)
        cutProbe.emplace(*cut);
    int64_t lookups = 0;
    auto ink = [&](int32_t x, int32_t y) {
        if (x < bounds.Left || x >= bounds.Right || y < bounds.Top || y >= bounds.Bottom)
            return;
        ++lookups;
        if (cutProbe ? cutProbe->Contains(x, y) : clip.Visible(x, y))
            m_picture.Pixels.SetPixel(x, y, color);
    };
    int64_t pen = 0;
    for (size_t k = 0; k < codes.size(); ++k) {
        const double a = pen / 64.0;
        lookups = 0;
        Charge(engine.Draw(codes[k], std::llround((bx + a * ux) * 64), std::llround((by + a * uy) * 64), bounds, ink) / 16 +
               lookups * clip.LookupUnits());
        pen += advances[k];
    }
    // Underline and strike-out: bands about a fourteenth of the em thick, below the
    // baseline and through the middle of the small letters.
    const double thickness = std::max(1.0, std::round(em / 14));
    auto line = [&](double offset) {
        const std::vector<TPoint> band = cellPolygon(0, total / 64.0, -offset, offset + thickness);
        const int32_t four = 4;
        Region r = PolygonRegion(band, std::span(&four, 1), PolyFill::Winding);
        PaintColor(cut ? r.Intersect(*cut) : r, color);
    };
    if (font.Underline)
        line(std::round(em / 9));
    if (font.StrikeOut)
        line(-std::round(em * 0.3));

    if (updateCp && scaleX > 0) {
        const double logical = total / 64.0 / scaleX;
        m_dc.Current = PointD{m_dc.Current.X + (horizontal == kAlignRight ? -logical : horizontal == kAlignCenter ? 0 : logical),
                              m_dc.Current.Y};
    }
}

}  // namespace imaging::metafile
