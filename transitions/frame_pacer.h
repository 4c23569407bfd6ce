#pragma once
// Paces a transition's frames to the display: at most one frame per refresh period, so
// that no frame is drawn that no refresh shows. Frames keep to slots one period apart
// whose phase holds as long as the frames keep up with them, so a period of 16.67 ms is
// kept on average although the clock counts whole milliseconds; a frame that comes a
// whole period late starts the slots afresh instead of letting the next ones crowd in.
//
// Used by the thread that paces the transition (the worker, or the GUI thread's own loop).
#include <cstdint>

class FramePacer {
public:
    // period: the display's refresh period in milliseconds; 0 or less paces nothing.
    explicit FramePacer(double period = 0) : m_period(period) {}

    // A frame started at tick start and ended at tick now: how many milliseconds to wait
    // before the next one. Ticks are taken modulo 2^32, as the clock wraps.
    uint32_t WaitAfter(uint32_t start, uint32_t now);

private:
    double m_period;
    bool m_anchored = false;
    uint32_t m_base = 0;  // the tick the slots count from
    double m_slot = 0;    // the slot the next frame belongs to, in ms after m_base
};
