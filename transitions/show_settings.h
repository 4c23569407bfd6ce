#pragma once
// What the show takes from the saver's settings, handed to the show control as one value
// (TCustomPelmoscreen::SetShowSettings). The enums keep the numbers settings files store.
#include <cstdint>
#include <memory>
#include <optional>

#include "graphics/color.h"
#include "imaging/picture.h"
#include "platform/text_painter.h"

// How a loaded picture is fitted to the control.
enum class TImageSize : uint8_t {
    ShrinkToFit = 0,  // only a picture larger than the control, keeping its proportions
    CutCentre = 1,    // a larger picture loses its edges; a smaller one stays as it is
    ScaleToFit = 2,   // every picture, larger or smaller, keeping its proportions
};

// Where a picture's caption goes.
enum class TCaptionPosition : uint8_t {
    None = 0,
    BelowPicture = 1,
    AbovePicture = 2,
    Bottom = 3,
    Top = 4,
    AtXY = 5,  // at CaptionX, CaptionY
};

// How a caption stands out from the picture under it. Plain is the classic drawing; the
// others add the colour that contrasts with the caption's own (black for light text,
// white for dark).
enum class TCaptionStyle : uint8_t {
    Plain = 0,
    Outline = 1,  // a rim around each letter
    Shadow = 2,   // a soft shadow below and to the right
    Band = 3,     // a translucent band behind the line
};

// What fills the control around a picture smaller than it.
enum class TBackKind : uint8_t {
    Colour = 0,  // the control's colour
    Tiled = 1,
    Stretched = 2,
};

struct TShowSettings {
    // Percent of the transition per frame and milliseconds per frame; none keeps the
    // control's own.
    struct Speed {
        uint16_t Step;
        uint16_t Delay;
    };

    TColor Color = clBlack;
    std::optional<Speed> EffectSpeed;
    TImageSize ImageSize = TImageSize::ShrinkToFit;
    // A picture shrunk to fit is averaged by area instead of losing rows and columns, and a
    // JPEG is decoded at the smallest of its reduced sizes that still needs shrinking.
    bool SmoothScaling = false;
    // Every picture is padded to the whole control (the preview), not only to the last one.
    bool PadToClient = false;
    TCaptionPosition CaptionPosition = TCaptionPosition::None;
    int32_t CaptionX = 0;
    int32_t CaptionY = 0;
    platform::Font CaptionFont;
    TCaptionStyle CaptionStyle = TCaptionStyle::Plain;
    // The caption's letters as high as this many thousandths of the control's height, in
    // device pixels, so every screen shows them at the same share of its height; 0 keeps
    // the font's own size.
    int32_t CaptionScreenSize = 0;
    // Beside a picture that does not cover the control lies its own blurred, darkened copy
    // instead of the colour or the background picture.
    bool BlurFill = false;
    // Two portraits that fit side by side at the control's height show together.
    bool PairPortraits = false;
    // While it stands, each picture slowly zooms in and drifts (MotionPath); the preparer then
    // keeps what a moved frame is drawn from (PicturePreparer::Motion).
    bool Motion = false;
    // A picture smaller than the control goes to a random place instead of the middle.
    bool RandomPosition = false;
    // The window leaves TransparentModeColor out when it copies the paint buffer.
    bool TransparentMode = false;
    TColor TransparentModeColor = 0;
    TBackKind BackKind = TBackKind::Colour;
    // The picture of a tiled or stretched background; shared, never changed.
    std::shared_ptr<const imaging::Picture> BackImage;
};
