#pragma once
// The window a non-windowed control lives in, as the control sees it. Stands in for the
// parent TWinControl of a TGraphicControl: InvalidateRect on the parent's handle,
// Update (repaint what is invalid, now), and the parent's client size.
//
// Called on the GUI thread only. The host outlives the controls it hosts; it paints a
// control by calling the control's paint handler from its own paint event.
#include <cstdint>

#include "graphics/rect.h"

namespace platform {

class TextPainter;

class ControlHost {
public:
    virtual ~ControlHost() = default;
    // Marks r (client coordinates of the host window) for repainting, without erasing.
    virtual void InvalidateRect(const TRect& r) = 0;
    // Paints the invalid area before returning (the platform's Update).
    virtual void RepaintNow() = 0;
    // Width and height of the host window's client area.
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;
    // The text painter for this window's screen, or nullptr when the host draws no text.
    virtual TextPainter* Text() = 0;
    // The refresh period of the screen the window shows on, in milliseconds: frames come
    // no faster than that. 0 when unknown (nothing is paced).
    virtual double RefreshPeriod() const { return 0; }
};

}  // namespace platform
