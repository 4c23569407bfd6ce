// Preparing the next picture before its transition: load by extension, fit or crop it to
// the control, compose it onto the background, draw the caption, and pad it so that it
// covers the previous picture. Every effect then works on this prepared picture.
//
// Each step that changes the picture builds a new bitmap, draws into it and assigns it
// to Picture (which fires PictureChanged).
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/ascii.h"
#include "base/file_extension.h"
#include "graphics/area_scale.h"
#include "graphics/draw.h"
#include "graphics/stretch.h"
#include "imaging/format_registry.h"
#include "platform/random.h"
#include "transitions/pelmoscreen.h"

namespace {

std::string UpperExtension(const std::string& fileName)
{
    return UpperAscii(ExtractFileExt(fileName));
}

}  // namespace

namespace {

// JPEG, GIF and BMP stay as they are decoded (a GIF keeps its transparency); every other
// format leaves as a plain bitmap with its transparent parts in color.
imaging::Picture AsShown(imaging::Picture loaded, const std::string& fileName, TColor color)
{
    const std::string ext = UpperExtension(fileName);
    if (ext == ".JPG" || ext == ".JPEG" || ext == ".GIF" || ext == ".BMP")
        return loaded;
    imaging::Picture flat;
    flat.Pixels = loaded.Flatten(color);
    return flat;
}

}  // namespace

imaging::Picture LoadShowPicture(const std::string& fileName, TColor color, imaging::FitBox fit)
{
    return AsShown(imaging::LoadPicture(fileName, fit), fileName, color);
}

imaging::Picture LoadShowPicture(std::span<const uint8_t> data, const std::string& fileName, TColor color,
                                 imaging::FitBox fit)
{
    return AsShown(imaging::DecodePicture(data, imaging::PictureExtension(fileName), fileName, fit), fileName, color);
}

imaging::FitBox TCustomPelmoscreen::SmoothFitBox() const
{
    if (!m_show.SmoothScaling || !PrepareOnLoad ||
        (m_show.ImageSize != TImageSize::ShrinkToFit && m_show.ImageSize != TImageSize::ScaleToFit))
        return {};
    return {m_width, m_height};
}

void TCustomPelmoscreen::LoadPicture(const std::string& fileName)
{
    try {
        m_picture.Assign(LoadShowPicture(fileName, m_color, SmoothFitBox()));
        PrepareLoadedPicture();
    } catch (const std::exception&) {
        // A picture that cannot be read leaves the previous one in place; the show goes on.
    }
}

void TCustomPelmoscreen::LoadPicture(std::span<const uint8_t> data, const std::string& fileName)
{
    try {
        m_picture.Assign(LoadShowPicture(data, fileName, m_color, SmoothFitBox()));
        PrepareLoadedPicture();
    } catch (const std::exception&) {
        // As above: the previous picture stays.
    }
}

void TCustomPelmoscreen::LoadPicture(const std::function<imaging::Picture()>& read, const std::string& fileName)
{
    try {
        m_picture.Assign(AsShown(read(), fileName, m_color));
        PrepareLoadedPicture();
    } catch (const std::exception&) {
        // As above: the previous picture stays.
    }
}

void TCustomPelmoscreen::PrepareLoadedPicture()
{
    if (!PrepareOnLoad)
        return;
    FitPicture(m_show.ImageSize);
    PictureRect = TRect{0, 0, m_picture.Width(), m_picture.Height()};
    ComposeBackground();
    ComposeCaption();
    if (!PreviousPicture) {
        PreviousPicture = std::make_unique<PictureHolder>();
        PreviousPicture->Assign(&m_picture);
    }
    PadPicture();
}

Bitmap TCustomPelmoscreen::ControlSizedBitmap() const
{
    Bitmap b(m_width, m_height);
    b.Fill(m_color);
    return b;
}

void TCustomPelmoscreen::FitPicture(TImageSize mode)
{
    if (!m_picture.HasGraphic() || m_width <= 0 || m_height <= 0)
        return;
    const int32_t W = m_width, H = m_height, pw = m_picture.Width(), ph = m_picture.Height();
    const bool larger = pw > W || ph > H;
    if (mode == TImageSize::ShrinkToFit || mode == TImageSize::ScaleToFit) {
        if (mode == TImageSize::ShrinkToFit && !larger)
            return;
        // A picture decoded at a reduced scale fits as the full one would have.
        const imaging::Picture& full = m_picture.Graphic();
        const auto [w, h] = full.FullWidth > 0 ? imaging::FitInto(full.FullWidth, full.FullHeight, W, H)
                                               : imaging::FitInto(pw, ph, W, H);
        if (m_show.SmoothScaling && w < pw) {
            // Transparent parts take the control's colour first, as they would when drawn,
            // so that the average is the average of what shows.
            const imaging::Picture& graphic = m_picture.Graphic();
            AssignPicture(AreaScale(graphic.HasAlpha() ? graphic.Flatten(m_color) : graphic.Pixels, w, h));
            return;
        }
        Bitmap fitted(w, h);
        fitted.Fill(m_color);
        StretchGraphic(fitted, TRect{0, 0, w, h}, m_picture.Graphic());
        AssignPicture(std::move(fitted));
    } else if (mode == TImageSize::CutCentre) {
        if (!larger)
            return;
        // Cut the centre: along a longer side the middle W (or H) pixels go to 0,
        // along a shorter one the whole side is centred.
        const int32_t x = pw > W ? -((pw - W) / 2) : (W - pw) / 2;
        const int32_t y = ph > H ? -((ph - H) / 2) : (H - ph) / 2;
        Bitmap cut = ControlSizedBitmap();
        DrawGraphic(cut, x, y, m_picture.Graphic());
        AssignPicture(std::move(cut));
    }
}

void TCustomPelmoscreen::ComposeBackground()
{
    if (!m_picture.HasGraphic())
        return;
    const int32_t W = m_width, H = m_height, pw = m_picture.Width(), ph = m_picture.Height();
    const bool random = m_show.RandomPosition && (pw < W || ph < H);
    const bool back = m_show.BackKind != TBackKind::Colour;
    if (!random && !back)
        return;
    Bitmap composed = ControlSizedBitmap();
    if (back && m_show.BackImage && !m_show.BackImage->Pixels.Empty()) {
        const imaging::Picture& image = *m_show.BackImage;
        if (m_show.BackKind == TBackKind::Tiled)
            Tile(composed, composed.Bounds(), image.Flatten(m_color), TPoint{0, 0});
        else
            StretchGraphic(composed, composed.Bounds(), image);
    }
    int32_t x, y;
    if (random) {
        x = platform::Rng().Next(W - pw);
        y = platform::Rng().Next(H - ph);
    } else {
        x = (W - pw) / 2;
        y = (H - ph) / 2;
    }
    DrawGraphic(composed, x, y, m_picture.Graphic());
    AssignPicture(std::move(composed));
}

void TCustomPelmoscreen::ComposeCaption()
{
    if (m_captionText.empty() || m_show.CaptionPosition == TCaptionPosition::None || !m_picture.HasGraphic())
        return;
    Bitmap composed = ControlSizedBitmap();
    DrawGraphic(composed, (m_width - m_picture.Width()) / 2, (m_height - m_picture.Height()) / 2, m_picture.Graphic());
    DrawCaption(composed);
    AssignPicture(std::move(composed));
}

void TCustomPelmoscreen::DrawCaption(Bitmap& canvas)
{
    if (m_captionText.empty() || m_show.CaptionPosition == TCaptionPosition::None)
        return;
    platform::TextPainter* text = m_host ? m_host->Text() : nullptr;
    if (!text)
        return;
    const int32_t W = m_width, H = m_height;
    const platform::TextExtent extent = text->Measure(m_show.CaptionFont, m_captionText);
    const int32_t TW = extent.Width, TH = extent.Height;
    int32_t x, y;
    if (m_show.CaptionPosition == TCaptionPosition::AtXY) {
        x = std::max(m_show.CaptionX, 0);
        y = std::max(m_show.CaptionY, 0);
        if (x > W)
            x = W - TW;
        if (y > H)
            y = H - TH;
    } else {
        x = (W - TW) / 2;
        const int32_t T = (H - RectHeight(PictureRect)) / 2;  // top of a vertically centred picture
        const int32_t G = TH + 10;
        switch (m_show.CaptionPosition) {
        case TCaptionPosition::BelowPicture: y = T + RectHeight(PictureRect) + 10; break;
        case TCaptionPosition::AbovePicture: y = T - G; break;
        case TCaptionPosition::Top: y = 10; break;
        default: y = H - G; break;
        }
        if (y < 10)
            y = 10;
        if (y > H - G)
            y = H - G;
        if (x < 0)
            x = 0;
    }
    text->Draw(canvas, x, y, m_show.CaptionFont, m_captionText);
}

void TCustomPelmoscreen::PadPicture()
{
    if (m_show.BackKind != TBackKind::Colour || !m_picture.HasGraphic())
        return;
    const int32_t pw = m_picture.Width(), ph = m_picture.Height();
    TRect r = TRect{0, 0, pw, ph};
    if (m_show.PadToClient)
        r = ClientRect();
    else if (PreviousPicture)
        r = TRect{0, 0, PreviousPicture->Width(), PreviousPicture->Height()};
    std::optional<Bitmap> padded;
    if (m_show.PadToClient || RectWidth(r) > pw || RectHeight(r) > ph) {
        // Along a side where the picture is already as long as r it gets a margin of two
        // pixels before and one after.
        padded.emplace(std::max(pw, RectWidth(r)) + 3, std::max(ph, RectHeight(r)) + 3);
        padded->Fill(m_color);
        const int32_t x = (padded->Width() - pw) / 2 + 1, y = (padded->Height() - ph) / 2 + 1;
        DrawGraphic(*padded, x, y, m_picture.Graphic());
        PictureRect = TRect{x, y, x + pw, y + ph};
    }
    if (!PreviousPicture)
        PreviousPicture = std::make_unique<PictureHolder>();
    PreviousPicture->Assign(&m_picture);
    if (padded)
        AssignPicture(std::move(*padded));
}
