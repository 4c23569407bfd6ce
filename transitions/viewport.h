#pragma once
// The viewport: where the show control lies in its host window and what of it needs
// repainting. A non-windowed control is a rectangle (Left, Top, Width, Height) of the
// host's client area, or the whole of it (alClient); it invalidates its own rectangles in
// the host's coordinates and asks the host to repaint at once.
//
// GUI thread only. Without a host (the effect renderer of the tools) it keeps its bounds
// and invalidates nothing.
#include <cstdint>

#include "graphics/rect.h"
#include "platform/control_host.h"
#include "platform/text_painter.h"

// The alignments the show is used with: none (Left, Top, Width, Height as set) or the
// whole client area of the host.
enum TAlign : uint8_t { alNone, alClient };

class Viewport {
public:
    explicit Viewport(platform::ControlHost* host) : m_host(host) {}

    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    TRect ClientRect() const { return TRect{0, 0, m_width, m_height}; }
    // Negative sizes count as 0. The old and the new rectangle are invalidated; true when
    // the size changed.
    bool SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    TAlign Align() const { return m_align; }
    // True when the size changed (alClient takes the host's client area at once).
    bool SetAlign(TAlign align);
    // Follows the host's client area when aligned to it; true when the size changed.
    bool HostResized();

    // Invalidates the whole control, or r (client coordinates); Update repaints what is
    // invalid now. All do nothing once Close has run.
    void Invalidate();
    void InvalidateClientRect(const TRect& r);
    void Update();
    // The host goes away: nothing is invalidated or repainted any more.
    void Close() { m_closed = true; }

    // The host's text painter, or nullptr.
    platform::TextPainter* Text() const { return m_host ? m_host->Text() : nullptr; }
    // The host screen's refresh period in milliseconds, 0 when unknown or closed.
    double RefreshPeriod() const { return m_host && !m_closed ? m_host->RefreshPeriod() : 0; }

private:
    platform::ControlHost* m_host;
    int32_t m_left = 0, m_top = 0, m_width = 100, m_height = 100;
    TAlign m_align = alNone;
    bool m_closed = false;
};
