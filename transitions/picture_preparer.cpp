/*
 * Readies each loaded picture for a show transition by running it through fixed steps on the
 * control's picture holder: fit or cut, compose onto the background or blurred fill, draw the
 * caption, then pad. Each step reads the host's client size and colour afresh. Control-sized
 * canvases start from m_fill when one was made for this preparation. With Motion on, m_moving
 * gathers the picture's own pixels and caption as layers, and every step that places the picture
 * shifts it through MoveLayers. At the end, Prepare publishes those layers as m_motion.
 */
#include "transitions/picture_preparer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/file_extension.h"
#include "graphics/area_scale.h"
#include "graphics/blur_fill.h"
#include "graphics/draw.h"
#include "graphics/stretch.h"
#include "imaging/format_registry.h"
#include "platform/random.h"
#include "transitions/caption_style.h"
#include "transitions/picture_holder.h"

namespace {

std::string UpperExtension(const std::string& fileName)
{
    return UpperAscii(ExtractFileExt(fileName));
}

// JPEG, GIF and BMP stay as they are decoded (a GIF keeps its transparency); every other
// format leaves as a plain bitmap with its transparent parts in color.
imaging::Picture AsShown(imaging::Picture loaded, const std::string& fileName, TColor color)
{
    const std::string ext = UpperExtension(fileName);
    if (ext == ".JPG" || ext == ".JPEG" || ext == ".GIF" || ext == ".BMP")
        return loaded;
    // Alpha is blended into the pixels onto color row by row in place, then dropped and its memory
    // freed, so later steps see an opaque picture.
    if (loaded.HasAlpha()) {
        const int32_t w = loaded.Width();
        for (int32_t y = 0; y < loaded.Height(); ++y)
            imaging::FlattenRow(loaded.Pixels.Row(y), loaded.Alpha.data() + static_cast<size_t>(y) * w, w, color);
        loaded.Alpha.clear();
        loaded.Alpha.shrink_to_fit();
    }
    return loaded;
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

bool FitLeavesSpace(TImageSize mode, const imaging::Picture& picture, int32_t width, int32_t height)
{
    if (picture.Pixels.Empty() || width <= 0 || height <= 0)
        return false;
    int32_t w = picture.Width(), h = picture.Height();
    const bool larger = w > width || h > height;
    // ShrinkToFit keeps a picture no larger than the control at its size, and CutCentre keeps any
    // picture at its size. A 400x300 picture under ShrinkToFit in 800x600 stays 400x300 and leaves
    // space.
    if (mode == TImageSize::ScaleToFit || (mode == TImageSize::ShrinkToFit && larger)) {
        // A decoder-reduced picture is measured by its full size, as FitPicture fits it.
        const bool reduced = picture.FullWidth > 0;
        const imaging::FittedSize fitted =
            imaging::FitInto(reduced ? picture.FullWidth : w, reduced ? picture.FullHeight : h, width, height);
        w = fitted.width;
        h = fitted.height;
    }
    return w < width || h < height;
}

Bitmap PictureFill(const TShowSettings& settings, const imaging::Picture& picture, TColor color, int32_t width,
                   int32_t height)
{
    // The fill is made only when some of the control would show around the fitted picture;
    // otherwise it is an empty bitmap.
    if (!settings.BlurFill || !FitLeavesSpace(settings.ImageSize, picture, width, height))
        return {};
    return BlurredFill(picture.HasAlpha() ? picture.Flatten(color) : picture.Pixels, width, height);
}

imaging::FitBox PicturePreparer::FitBox() const
{
    // The box is given for ShrinkToFit even when the picture may prove smaller than the control.
    if (!m_prepareOnLoad ||
        (m_settings.ImageSize != TImageSize::ShrinkToFit && m_settings.ImageSize != TImageSize::ScaleToFit))
        return {};
    return {m_host.ClientWidth(), m_host.ClientHeight(),
            m_settings.SmoothScaling ? imaging::FitScaling::Smooth : imaging::FitScaling::Drop, m_host.Color()};
}

bool PicturePreparer::Load(const std::string& fileName)
{
    // Any fill set with SetNextFill is discarded before this load, so Prepare makes its own fill
    // when the picture needs one.
    m_nextFill.reset();
    try {
        m_picture.Assign(LoadShowPicture(fileName, m_host.Color(), FitBox()));
        Prepare();
        return true;
    } catch (const std::exception&) {
        // A picture that cannot be read leaves the previous one in place; the show goes on.
        return false;
    }
}

bool PicturePreparer::Load(std::span<const uint8_t> data, const std::string& fileName)
{
    m_nextFill.reset();
    try {
        m_picture.Assign(LoadShowPicture(data, fileName, m_host.Color(), FitBox()));
        Prepare();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PicturePreparer::Load(const std::function<imaging::Picture()>& read, const std::string& fileName)
{
    try {
        m_picture.Assign(AsShown(read(), fileName, m_host.Color()));
        Prepare();
        return true;
    } catch (const std::exception&) {
        // On success Prepare has already taken the given fill; on failure it is dropped so that it
        // cannot reach a later picture.
        m_nextFill.reset();
        return false;
    }
}

void PicturePreparer::Prepare()
{
    // The given fill is taken out, so it serves at most one preparation.
    std::optional<Bitmap> given = std::exchange(m_nextFill, std::nullopt);
    m_fill = Bitmap();
    // Motion is cleared first, so a picture that is not prepared on load reports no layers.
    m_motion.reset();
    if (!m_prepareOnLoad)
        return;
    const int32_t W = m_host.ClientWidth(), H = m_host.ClientHeight();
    // The fill is decided before FitPicture, because it is judged on the picture as loaded and
    // because ControlSizedBitmap, which CutCentre uses, starts from it.
    if (m_settings.BlurFill && m_picture.HasGraphic() &&
        FitLeavesSpace(m_settings.ImageSize, m_picture.Graphic(), W, H)) {
        // A fill made for another client size is ignored and a new one is made here.
        const bool fits = given && given->Width() == W && given->Height() == H;
        m_fill = fits ? std::move(*given) : PictureFill(m_settings, m_picture.Graphic(), m_host.Color(), W, H);
    }
    FitPicture(m_settings.ImageSize);
    m_pictureRect = TRect{0, 0, m_picture.Width(), m_picture.Height()};
    if (m_settings.Motion && m_picture.HasGraphic()) {
        m_moving.emplace();
        // The layer starts at the fitted picture's own rect; ComposeBackground, ComposeCaption and
        // PadPicture then shift it as they move the picture.
        m_moving->Place = m_pictureRect;
    }
    ComposeBackground();
    if (m_moving) {
        // The picture moves over what lies under its transparent parts, as composed.
        const imaging::Picture& composed = m_picture.Graphic();
        // Clipping to the composed bitmap keeps CopyRect inside it. Copying from the composed
        // result means the layer carries the background under any transparent parts.
        m_moving->Place = IntersectRect(m_moving->Place, TRect{0, 0, composed.Width(), composed.Height()});
        const Bitmap flat = composed.HasAlpha() ? composed.Flatten(m_host.Color()) : Bitmap();
        const Bitmap& pixels = composed.HasAlpha() ? flat : composed.Pixels;
        m_moving->Picture = Bitmap(RectWidth(m_moving->Place), RectHeight(m_moving->Place));
        CopyRect(m_moving->Picture, 0, 0, pixels, m_moving->Place);
    }
    ComposeCaption();
    // The first picture prepared becomes its own previous, so PadPicture pads it only to its own
    // size.
    if (!m_previous) {
        m_previous = std::make_unique<PictureHolder>();
        m_previous->Assign(&m_picture);
    }
    PadPicture();
    if (m_moving && !m_moving->Picture.Empty())
        m_motion = std::make_shared<const MotionLayers>(std::move(*m_moving));
    m_moving.reset();
}

void PicturePreparer::MoveLayers(int32_t dx, int32_t dy)
{
    // Outside Prepare, or with Motion off, there are no layers and nothing moves.
    if (m_moving)
        OffsetMotionLayers(*m_moving, dx, dy);
}

Bitmap PicturePreparer::ControlSizedBitmap() const
{
    // The returned bitmap is a copy of the fill, so drawing into it leaves m_fill for later steps.
    if (!m_fill.Empty() && m_fill.Width() == m_host.ClientWidth() && m_fill.Height() == m_host.ClientHeight())
        return m_fill;
    Bitmap b(m_host.ClientWidth(), m_host.ClientHeight());
    b.Fill(m_host.Color());
    return b;
}

void PicturePreparer::FitPicture(TImageSize mode)
{
    const int32_t W = m_host.ClientWidth(), H = m_host.ClientHeight();
    if (!m_picture.HasGraphic() || W <= 0 || H <= 0)
        return;
    const int32_t pw = m_picture.Width(), ph = m_picture.Height();
    const bool larger = pw > W || ph > H;
    if (mode == TImageSize::ShrinkToFit || mode == TImageSize::ScaleToFit) {
        if (mode == TImageSize::ShrinkToFit && !larger)
            return;
        // A picture decoded at a reduced scale fits as the full one would have.
        const imaging::Picture& full = m_picture.Graphic();
        const auto [w, h] = full.FullWidth > 0 ? imaging::FitInto(full.FullWidth, full.FullHeight, W, H)
                                               : imaging::FitInto(pw, ph, W, H);
        // Area averaging is used only when the picture actually shrinks; an enlargement is
        // stretched instead.
        if (m_settings.SmoothScaling && w < pw) {
            // Transparent parts take the control's colour first, as they would when drawn,
            // so that the average is the average of what shows.
            const imaging::Picture& graphic = m_picture.Graphic();
            m_picture.Assign(AreaScale(graphic.HasAlpha() ? graphic.Flatten(m_host.Color()) : graphic.Pixels, w, h));
            return;
        }
        Bitmap fitted(w, h);
        fitted.Fill(m_host.Color());
        StretchGraphic(fitted, TRect{0, 0, w, h}, m_picture.Graphic());
        m_picture.Assign(std::move(fitted));
    } else if (mode == TImageSize::CutCentre) {
        if (!larger)
            return;
        // Cut the centre: along a longer side the middle W (or H) pixels go to 0,
        // along a shorter one the whole side is centred.
        const int32_t x = pw > W ? -((pw - W) / 2) : (W - pw) / 2;
        // For a 1000x500 picture in 800x600, x is -(200/2) = -100 and y is 100/2 = 50.
        const int32_t y = ph > H ? -((ph - H) / 2) : (H - ph) / 2;
        Bitmap cut = ControlSizedBitmap();
        DrawGraphic(cut, x, y, m_picture.Graphic());
        m_picture.Assign(std::move(cut));
    }
}

void PicturePreparer::ComposeBackground()
{
    if (!m_picture.HasGraphic())
        return;
    const int32_t W = m_host.ClientWidth(), H = m_host.ClientHeight();
    const int32_t pw = m_picture.Width(), ph = m_picture.Height();
    const bool random = m_settings.RandomPosition && (pw < W || ph < H);
    // The blurred fill takes the place of the background picture.
    const bool filled = !m_fill.Empty();
    // With a fill, the picture is always composed, even when it sits centred.
    const bool back = m_settings.BackKind != TBackKind::Colour || filled;
    if (!random && !back)
        return;
    Bitmap composed = ControlSizedBitmap();
    if (back && !filled && m_settings.BackImage && !m_settings.BackImage->Pixels.Empty()) {
        const imaging::Picture& image = *m_settings.BackImage;
        if (m_settings.BackKind == TBackKind::Tiled)
            Tile(composed, composed.Bounds(), image.Flatten(m_host.Color()), TPoint{0, 0});
        else
            StretchGraphic(composed, composed.Bounds(), image);
    }
    int32_t x, y;
    if (random) {
        // The random place is drawn x then y from the shared generator. This order is the one the
        // header promises.
        x = platform::Rng().Next(W - pw);
        y = platform::Rng().Next(H - ph);
    } else {
        x = (W - pw) / 2;
        y = (H - ph) / 2;
    }
    DrawGraphic(composed, x, y, m_picture.Graphic());
    m_picture.Assign(std::move(composed));
    // The layers follow the picture to where it was drawn.
    MoveLayers(x, y);
}

void PicturePreparer::ComposeCaption()
{
    if (m_captionText.empty() || m_settings.CaptionPosition == TCaptionPosition::None || !m_picture.HasGraphic())
        return;
    Bitmap composed = ControlSizedBitmap();
    // After ComposeBackground the picture is already control-sized and dx and dy are 0; otherwise
    // the picture is centred here.
    const int32_t dx = (composed.Width() - m_picture.Width()) / 2, dy = (composed.Height() - m_picture.Height()) / 2;
    DrawGraphic(composed, dx, dy, m_picture.Graphic());
    MoveLayers(dx, dy);
    if (const std::optional<CaptionPlace> place = PlaceCaption()) {
        if (m_moving)
            m_moving->Caption = MakeCaptionLayer(
                [&](Bitmap& canvas, int32_t ox, int32_t oy) {
                    CaptionPlace shifted = *place;
                    shifted.x += ox;
                    shifted.y += oy;
                    DrawCaptionAt(canvas, shifted);
                },
                place->box, composed);
        // The caption is drawn into the prepared picture after its layer was taken.
        DrawCaptionAt(composed, *place);
    }
    m_picture.Assign(std::move(composed));
}

void PicturePreparer::DrawCaption(Bitmap& canvas) const
{
    if (const std::optional<CaptionPlace> place = PlaceCaption())
        DrawCaptionAt(canvas, *place);
}

void PicturePreparer::DrawCaptionAt(Bitmap& canvas, const CaptionPlace& place) const
{
    DrawStyledCaption(canvas, place.x, place.y, *m_host.Text(), place.font, m_captionText, place.extent,
                      m_settings.CaptionStyle);
}

std::optional<PicturePreparer::CaptionPlace> PicturePreparer::PlaceCaption() const
{
    if (m_captionText.empty() || m_settings.CaptionPosition == TCaptionPosition::None)
        return std::nullopt;
    platform::TextPainter* text = m_host.Text();
    if (!text)
        return std::nullopt;
    const int32_t W = m_host.ClientWidth(), H = m_host.ClientHeight();
    platform::Font font = m_settings.CaptionFont;
    if (m_settings.CaptionScreenSize > 0)
        font.PixelHeight = std::max(1, static_cast<int32_t>(int64_t{H} * m_settings.CaptionScreenSize / 1000));
    const platform::TextExtent extent = text->Measure(font, m_captionText);
    // A style's outline, shadow or band is placed as part of the caption.
    const int32_t margin = CaptionStyleMargin(m_settings.CaptionStyle, extent.Height);
    // TW and TH include the style margin on both sides; the text cell itself starts margin pixels
    // in.
    const int32_t TW = extent.Width + 2 * margin, TH = extent.Height + 2 * margin;
    int32_t x, y;
    if (m_settings.CaptionPosition == TCaptionPosition::AtXY) {
        x = std::max(m_settings.CaptionX, 0);
        y = std::max(m_settings.CaptionY, 0);
        // A position past the right or bottom edge is pulled back so the caption ends at that
        // edge. A position inside the control is kept even if the caption runs over.
        if (x > W)
            x = W - TW;
        if (y > H)
            y = H - TH;
    } else {
        x = (W - TW) / 2;
        const int32_t T = (H - RectHeight(m_pictureRect)) / 2;  // top of a vertically centred picture
        const int32_t G = TH + 10;
        switch (m_settings.CaptionPosition) {
        // With H = 600 and a picture 400 high, T = 100, so the caption starts at 510. With TH =
        // 30, G = 40, so AbovePicture gives 60.
        case TCaptionPosition::BelowPicture: y = T + RectHeight(m_pictureRect) + 10; break;
        case TCaptionPosition::AbovePicture: y = T - G; break;
        case TCaptionPosition::Top: y = 10; break;
        default: y = H - G; break;
        }
        // Every centred position is kept within 10 pixels of the top and G of the bottom. The
        // bottom clamp is applied last, so it wins in a very short control.
        if (y < 10)
            y = 10;
        if (y > H - G)
            y = H - G;
        if (x < 0)
            x = 0;
    }
    // Letters may reach a little beyond the measured cell (italics, accents): the box
    // leaves them room.
    const int32_t slack = std::max(2, extent.Height / 4);
    // With extent height 40 the box grows by slack 10 on each side; with height 6, by 2.
    return CaptionPlace{x + margin, y + margin, font, extent, TRect{x - slack, y - slack, x + TW + slack, y + TH + slack}};
}

void PicturePreparer::PadPicture()
{
    // Only here, with a colour background and a picture, is the previous picture replaced.
    if (m_settings.BackKind != TBackKind::Colour || !m_picture.HasGraphic())
        return;
    const int32_t pw = m_picture.Width(), ph = m_picture.Height();
    TRect r = TRect{0, 0, pw, ph};
    if (m_settings.PadToClient)
        r = TRect{0, 0, m_host.ClientWidth(), m_host.ClientHeight()};
    else if (m_previous)
        r = TRect{0, 0, m_previous->Width(), m_previous->Height()};
    std::optional<Bitmap> padded;
    // A picture on its fill covers the control already; a margin would only add the colour.
    if (!m_settings.BlurFill && (m_settings.PadToClient || RectWidth(r) > pw || RectHeight(r) > ph)) {
        // Along a side where the picture is already as long as r it gets a margin of two
        // pixels before and one after.
        padded.emplace(std::max(pw, RectWidth(r)) + 3, std::max(ph, RectHeight(r)) + 3);
        padded->Fill(m_host.Color());
        const int32_t x = (padded->Width() - pw) / 2 + 1, y = (padded->Height() - ph) / 2 + 1;
        DrawGraphic(*padded, x, y, m_picture.Graphic());
        // PictureRect records where the picture now lies inside its padding, for placing later
        // captions.
        m_pictureRect = TRect{x, y, x + pw, y + ph};
        MoveLayers(x, y);
    }
    if (!m_previous)
        m_previous = std::make_unique<PictureHolder>();
    // The previous picture is taken before the padded bitmap is assigned, so it keeps the unpadded
    // size that the next picture pads to.
    m_previous->Assign(&m_picture);
    if (padded)
        m_picture.Assign(std::move(*padded));
}
