/*
 * Bounds are kept in host coordinates, and every invalidation is forwarded to the host. SetAlign
 * and HostResized both go through SetBounds.
 */
#include "transitions/viewport.h"

#include <algorithm>

bool Viewport::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Unchanged bounds invalidate nothing and report no resize.
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return false;
    const bool resized = width != m_width || height != m_height;
    // The old rectangle is invalidated before the move, so the area it uncovers is repainted too.
    if (m_host)
        m_host->InvalidateRect(TRect{m_left, m_top, m_left + m_width, m_top + m_height});
    m_left = left, m_top = top, m_width = width, m_height = height;
    if (m_host)
        m_host->InvalidateRect(TRect{m_left, m_top, m_left + m_width, m_top + m_height});
    return resized;
}

bool Viewport::SetAlign(TAlign align)
{
    m_align = align;
    return HostResized();
}

bool Viewport::HostResized()
{
    // With alNone the bounds stay as set and false is returned.
    if (m_align == alClient && m_host)
        return SetBounds(0, 0, m_host->ClientWidth(), m_host->ClientHeight());
    return false;
}

void Viewport::Invalidate()
{
    if (m_host && !m_closed)
        m_host->InvalidateRect(TRect{m_left, m_top, m_left + m_width, m_top + m_height});
}

void Viewport::InvalidateClientRect(const TRect& r)
{
    if (m_host && !m_closed && !IsRectEmpty(r))
        m_host->InvalidateRect(TRect{r.Left + m_left, r.Top + m_top, r.Right + m_left, r.Bottom + m_top});
}

void Viewport::Update()
{
    if (m_host && !m_closed)
        m_host->RepaintNow();
}
