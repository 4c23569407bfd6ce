#include "transitions/motion_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kLeastZoom = 5, kZoomChoices = 11;  // 5..15 %
// The longest wait between two looks at a motion that barely moves: its speed is measured
// again then.
constexpr uint32_t kLongestLookMs = 250;

double Ease(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

}  // namespace

MotionPath DrawMotionPath(platform::Random& rng)
{
    MotionPath path;
    path.ZoomPercent = kLeastZoom + rng.Next(kZoomChoices);
    path.Direction = rng.Next(360);
    return path;
}

ZoomWindow MotionWindow(const MotionPath& path, int32_t width, int32_t height, double t)
{
    const double zoom = 1 + std::clamp(path.ZoomPercent, 0, 100) / 100.0 * Ease(t);
    const double radians = path.Direction * std::numbers::pi / 180;
    // The window's place within the room the zoom leaves: the middle, drifting toward the
    // side the direction points to.
    const double across = 0.5 + 0.5 * std::cos(radians), down = 0.5 + 0.5 * std::sin(radians);
    ZoomWindow w;
    w.Step = 1 / zoom;
    w.Left = (width - width * w.Step) * across;
    w.Top = (height - height * w.Step) * down;
    return w;
}

double MotionDistance(const ZoomWindow& a, const ZoomWindow& b, int32_t width, int32_t height)
{
    // A shown pixel's source moves by the change of the window's edge plus its distance from
    // the edge times the change of step: most at the first or the last pixel of each axis.
    const double step = std::min(a.Step, b.Step);
    if (!(step > 0))
        return 0;
    const auto along = [&](double edgeA, double edgeB, int32_t length) {
        const double first = std::abs((edgeA - edgeB) + 0.5 * (a.Step - b.Step));
        const double last = std::abs((edgeA - edgeB) + (length - 0.5) * (a.Step - b.Step));
        return std::max(first, last);
    };
    return std::max(along(a.Left, b.Left, width), along(a.Top, b.Top, height)) / step;
}

PictureMotion::PictureMotion(const MotionPath& path, uint32_t durationMs, uint32_t startMs, int32_t width,
                             int32_t height)
    : m_path(path), m_durationMs(std::max<uint32_t>(durationMs, 1)), m_startMs(startMs), m_width(width),
      m_height(height), m_shown(MotionWindow(path, width, height, 0))
{
}

double PictureMotion::Share(uint32_t now) const
{
    return std::min(1.0, static_cast<double>(now - m_startMs) / m_durationMs);
}

bool PictureMotion::Due(uint32_t now, ZoomWindow& window)
{
    const ZoomWindow next = MotionWindow(m_path, m_width, m_height, Share(now));
    if (MotionDistance(next, m_shown, m_width, m_height) < kVisibleMove)
        return false;
    m_shown = window = next;
    return true;
}

uint32_t PictureMotion::NextLookMs(uint32_t now, uint32_t minimumMs) const
{
    const double t = Share(now);
    if (t >= 1)
        return 0;
    minimumMs = std::max<uint32_t>(minimumMs, 1);
    const double left = (1 - t) * m_durationMs;
    // The speed now, over the next shortest wait.
    const double ahead = std::min(1.0, t + static_cast<double>(minimumMs) / m_durationMs);
    const ZoomWindow here = MotionWindow(m_path, m_width, m_height, t);
    const double speed = MotionDistance(MotionWindow(m_path, m_width, m_height, ahead), here, m_width, m_height) /
                         ((ahead - t) * m_durationMs);
    const double still = kVisibleMove - MotionDistance(here, m_shown, m_width, m_height);
    double wait = speed > 0 ? std::max(still, 0.0) / speed : kLongestLookMs;
    wait = std::min({wait, static_cast<double>(kLongestLookMs), std::ceil(left)});
    return std::max(minimumMs, static_cast<uint32_t>(wait));
}
