#pragma once
// The picture preparer: readies the next picture before its transition. It loads the file
// by its extension, fits or crops it to the control, composes it onto the background,
// draws its caption, and pads it so that it covers the picture before it. Every effect
// then works on the prepared picture.
//
// It works on the control's picture holder: each step that changes the picture builds a
// new bitmap, draws into it and assigns it to the holder (whose owner hears of every
// change), and reads the control's size afresh, as the owner may follow the picture's.
// GUI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "graphics/bitmap.h"
#include "graphics/rect.h"
#include "imaging/decoder.h"
#include "platform/text_painter.h"
#include "transitions/motion_layers.h"
#include "transitions/picture_holder.h"
#include "transitions/show_settings.h"

// What the preparer sees of the control it prepares for.
class PreparationHost {
public:
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;
    // The colour under transparent parts and around a picture smaller than the control.
    virtual TColor Color() const = 0;
    // The caption's painter; nullptr draws no caption.
    virtual platform::TextPainter* Text() const = 0;

protected:
    ~PreparationHost() = default;
};

class PicturePreparer {
public:
    PicturePreparer(PictureHolder& picture, const PreparationHost& host) : m_picture(picture), m_host(host) {}
    PicturePreparer(const PicturePreparer&) = delete;
    PicturePreparer& operator=(const PicturePreparer&) = delete;

    const TShowSettings& Settings() const { return m_settings; }
    void SetSettings(TShowSettings settings) { m_settings = std::move(settings); }
    // The caption of the next picture prepared.
    const std::string& CaptionText() const { return m_captionText; }
    void SetCaptionText(std::string text) { m_captionText = std::move(text); }
    // Off: a loaded picture is assigned as it is decoded.
    bool PrepareOnLoad() const { return m_prepareOnLoad; }
    void SetPrepareOnLoad(bool value) { m_prepareOnLoad = value; }

    // Loads fileName into the picture and prepares it. A picture that cannot be read
    // leaves the previous one in place: false, and nothing changed.
    bool Load(const std::string& fileName);
    // The same from the bytes of a file named fileName.
    bool Load(std::span<const uint8_t> data, const std::string& fileName);
    // The same with the picture that read gives for fileName (read before, in the
    // background, into FitBox()); an error read raises leaves the previous picture.
    bool Load(const std::function<imaging::Picture()>& read, const std::string& fileName);
    // The box the next picture will be fitted into, averaged or with rows and columns
    // dropped as the settings say, so that the decoder gives no more than the fit keeps;
    // none when the picture is cut or not prepared on load.
    imaging::FitBox FitBox() const;
    // The blurred fill made in the background for the next picture loaded (PictureFill with
    // the control's size and colour). When none is given, or it was made for another size,
    // the preparer makes its own, if the picture needs one.
    void SetNextFill(std::optional<Bitmap> fill) { m_nextFill = std::move(fill); }
    // Whether the picture prepared last lies on its blurred fill.
    bool Filled() const { return !m_fill.Empty(); }

    // What the picture prepared last moves with while it stands (with Motion on and a
    // picture prepared; nullptr otherwise). Shared: the control keeps it for the picture it
    // shows while the next one is prepared.
    std::shared_ptr<const MotionLayers> Motion() const { return m_motion; }

    // Where the picture itself lies in the prepared one (its padding and background
    // around it), and the picture prepared before it, before its padding.
    TRect PictureRect() const { return m_pictureRect; }
    void SetPictureRect(const TRect& r) { m_pictureRect = r; }
    const PictureHolder* PreviousPicture() const { return m_previous.get(); }
    void ForgetPreviousPicture() { m_previous.reset(); }

    // The steps of Prepare, in their order; each leaves the picture as it is when it has
    // nothing to do.
    void FitPicture(TImageSize mode);
    // Onto the background picture, or to a random place; draws the random place's two
    // numbers from the shared generator, x first.
    void ComposeBackground();
    void ComposeCaption();
    void PadPicture();
    // The caption drawn into canvas (the control's size) where the settings put it.
    void DrawCaption(Bitmap& canvas) const;

private:
    // Where the caption goes in a control-sized canvas: its text cell's top-left corner, and
    // the box its style's drawing stays within.
    struct CaptionPlace {
        int32_t x, y;
        platform::Font font;
        platform::TextExtent extent;
        TRect box;
    };
    std::optional<CaptionPlace> PlaceCaption() const;
    void DrawCaptionAt(Bitmap& canvas, const CaptionPlace& place) const;
    void Prepare();
    // The moving picture's layers follow the prepared picture's steps.
    void MoveLayers(int32_t dx, int32_t dy);
    Bitmap ControlSizedBitmap() const;

    PictureHolder& m_picture;
    const PreparationHost& m_host;
    TShowSettings m_settings;
    std::string m_captionText;
    bool m_prepareOnLoad = true;
    TRect m_pictureRect{};
    std::unique_ptr<PictureHolder> m_previous;
    std::optional<Bitmap> m_nextFill;
    Bitmap m_fill;  // what the control-sized bitmaps of this preparation start from, when not empty
    std::optional<MotionLayers> m_moving;  // being made by this preparation's steps
    std::shared_ptr<const MotionLayers> m_motion;
};

// Whether picture, fitted into a width x height control as mode fits it, leaves part of the
// control uncovered.
bool FitLeavesSpace(TImageSize mode, const imaging::Picture& picture, int32_t width, int32_t height);
// The blurred fill behind picture in a width x height control (transparent parts in color):
// an empty bitmap when settings ask for none or the fitted picture covers the control. Pure,
// so it runs on a background thread.
Bitmap PictureFill(const TShowSettings& settings, const imaging::Picture& picture, TColor color, int32_t width,
                   int32_t height);

// Loads fileName by its extension as the show does: what is not a JPEG, GIF or BMP is
// flattened onto color. Raises imaging::DecodeError when the file cannot be read. fit lets
// the decoder give a picture reduced toward that box (see imaging::FitBox).
imaging::Picture LoadShowPicture(const std::string& fileName, TColor color, imaging::FitBox fit = {});
// The same from the bytes of a file named fileName.
imaging::Picture LoadShowPicture(std::span<const uint8_t> data, const std::string& fileName, TColor color,
                                 imaging::FitBox fit = {});
