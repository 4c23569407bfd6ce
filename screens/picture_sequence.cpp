#include "screens/picture_sequence.h"

namespace {

// Redraws allowed when the random order draws a picture it must avoid.
constexpr int kMaxRedraws = 300;

}  // namespace

int32_t RandomPictureIndex(int32_t count, int32_t current, const std::function<int32_t(int32_t)>& draw,
                           const std::function<bool(int32_t)>& taken, const std::function<bool(int32_t)>& coming)
{
    // With no more pictures than monitors every pick may be avoided: the redraws are bounded.
    auto avoided = [&](int32_t i) { return i == current || (taken && taken(i)); };
    int32_t i = draw(count);
    for (int redraws = 0; avoided(i) && count >= 2 && redraws < kMaxRedraws; ++redraws)
        i = draw(count);
    if (!avoided(i) || count < 2 || !coming || i < 0 || i >= count)
        return i;
    // Nothing is free: a picture another monitor shows now is left by it at its next
    // change, while one it is about to show would then be on both monitors.
    for (int32_t step = 0; step < count; ++step) {
        const auto candidate = static_cast<int32_t>((int64_t{i} + step) % count);
        if (candidate != current && !coming(candidate))
            return candidate;
    }
    return i;
}

int32_t StartIndex(const ShowPlace& place, int32_t count)
{
    if (count <= 0 || place.count <= 1 || place.index <= 0)
        return 0;
    return static_cast<int32_t>(int64_t{place.index % place.count} * count / place.count);
}

int32_t PictureSequence::After(int32_t current, int32_t count, const Draw& draw) const
{
    if (m_random)
        return RandomPictureIndex(count, current, draw, m_place.taken, m_place.coming);
    if (current < 0)
        return StartIndex(m_place, count);
    return current < count - 1 ? current + 1 : 0;
}

int32_t PictureSequence::Peek(int32_t count, const Draw& draw)
{
    if (count <= 0)
        return -1;
    if (!m_ahead || *m_ahead >= count)
        m_ahead = After(m_current, count, draw);
    return *m_ahead;
}

int32_t PictureSequence::Next(int32_t count, const Draw& draw)
{
    m_current = Peek(count, draw);
    m_ahead.reset();
    return m_current;
}
