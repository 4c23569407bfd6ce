#pragma once
// Two portraits side by side. A landscape screen shows a portrait with two thirds of the
// screen beside it; when the next two pictures of the show are both portraits that fit
// next to each other at the screen's height, they show together as one picture: the
// first on the left, the second on the right, a narrow gap of the control's colour
// between them. The pair is then fitted, composed and captioned as any picture is.
//
// Pure; the composition runs on the background read's thread.
#include <cstdint>
#include <optional>

#include "graphics/color.h"
#include "imaging/picture.h"
#include "transitions/show_settings.h"

// The pair as drawn: each portrait at the pair's height with its sides in proportion.
struct PortraitPair {
    int32_t leftWidth = 0;
    int32_t rightWidth = 0;
    int32_t gap = 0;
    int32_t height = 0;

    int32_t Width() const { return leftWidth + gap + rightWidth; }
    friend bool operator==(const PortraitPair&, const PortraitPair&) = default;
};

// The gap between the two portraits of a pair on a screen width pixels wide.
int32_t PortraitPairGap(int32_t width);

// The pair that two pictures of these sizes (as the files hold them, upright) make on a
// width x height screen: both portraits (taller than wide), and drawn at the screen's
// height they fit its width with the gap between them. None otherwise, or for an empty
// size.
std::optional<PortraitPair> PairPortraits(int32_t leftWidth, int32_t leftHeight, int32_t rightWidth,
                                          int32_t rightHeight, int32_t width, int32_t height);

// Whether a show with these settings pairs portraits at all: only when asked, and only
// where each picture is fitted to the screen (a picture cut to the screen has no space
// beside it to give).
bool PairsPortraits(const TShowSettings& settings);

// The upright size of a picture as the file holds it, which a reduced decode keeps.
int32_t FullWidthOf(const imaging::Picture& picture);
int32_t FullHeightOf(const imaging::Picture& picture);

// The pair drawn: left and right scaled to their sizes in pair (averaged when shrunk and
// smooth is set, else rows and columns repeated or dropped), transparent parts and the gap
// in color. An opaque picture of pair's size.
imaging::Picture ComposePortraitPair(const imaging::Picture& left, const imaging::Picture& right,
                                     const PortraitPair& pair, TColor color, bool smooth);
