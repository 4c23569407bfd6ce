#pragma once
// A photo's pan and zoom while it stands: the path of the window onto the picture, from the
// whole picture at the start (the frame the transition ended on) to one zoomed in by a few
// percent near an edge or corner. The path is drawn per picture from the show's random
// generator, so a pinned seed repeats it; where along it the picture is depends only on the
// share of the still time gone, so the platform's clock paces it.
#include <cstdint>

#include "graphics/bilinear_zoom.h"
#include "platform/random.h"

struct MotionPath {
    int32_t ZoomPercent = 10;  // 5..15: how much larger the picture shows at the end
    int32_t Direction = 0;     // 0..359 degrees: where the view drifts (0 right, 90 down)
};

// A path drawn from rng: the zoom first, then the direction.
MotionPath DrawMotionPath(platform::Random& rng);

// The window onto a width x height picture at share t (0..1) of the path. It eases in and
// out, so the picture starts from rest as the transition leaves it and comes to rest at the
// end; it never leaves the picture.
ZoomWindow MotionWindow(const MotionPath& path, int32_t width, int32_t height, double t);

// How far, in pixels of the shown picture, the pixel that moves most moves between windows
// a and b of a width x height picture.
double MotionDistance(const ZoomWindow& a, const ZoomWindow& b, int32_t width, int32_t height);

// A move smaller than this (in pixels) is not worth a frame.
inline constexpr double kVisibleMove = 0.125;

// The motion of one picture on the clock: which window is due at a time, and when to look
// again. Times are the platform clock's milliseconds (wrapping as it does).
class PictureMotion {
public:
    PictureMotion(const MotionPath& path, uint32_t durationMs, uint32_t startMs, int32_t width, int32_t height);

    // The window at now, when it differs visibly from the last one given (which the first
    // call compares with the whole picture); nothing otherwise.
    bool Due(uint32_t now, ZoomWindow& window);
    // Milliseconds from now until the window has moved visibly, at least minimumMs; 0 when
    // the path has ended.
    uint32_t NextLookMs(uint32_t now, uint32_t minimumMs) const;
    bool Ended(uint32_t now) const { return Share(now) >= 1; }

private:
    double Share(uint32_t now) const;

    MotionPath m_path;
    uint32_t m_durationMs, m_startMs;
    int32_t m_width, m_height;
    ZoomWindow m_shown;
};
