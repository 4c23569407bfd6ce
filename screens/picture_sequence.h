#pragma once
// The order in which a show takes its pictures: the list's order from a starting place, or
// a random pick that never repeats the picture just shown. The show may look one picture
// ahead (to pair two portraits): the picture looked at is drawn then and stays the next
// one, whether the show takes it at once or not, so the order of the pictures is the same
// with or without looking ahead, and a pinned seed repeats it.
//
// Several shows of one desktop (one per monitor) each keep a sequence of their own: each
// starts at its own share of the list, and a random pick avoids the pictures the other
// monitors show. With no more pictures than monitors nothing is left to pick: a show then
// takes a picture another monitor shows now, and so leaves, but never one another monitor
// is about to show, so two monitors swap pictures rather than end on the same one.
//
// No Qt; random draws are the caller's (platform::Rng() in the show).
#include <cstdint>
#include <functional>
#include <optional>

// Where a show stands among the shows of one desktop.
struct ShowPlace {
    int32_t index = 0;  // 0: the first monitor's show
    int32_t count = 1;  // how many monitors each run a show
    // Whether another monitor's show shows picture i, or is about to; none: no other show.
    std::function<bool(int32_t)> taken;
    // Whether another monitor's show is about to show picture i (chosen, not yet shown).
    std::function<bool(int32_t)> coming;
};

class PictureSequence {
public:
    // draw(n) gives 0..n-1.
    using Draw = std::function<int32_t(int32_t)>;

    PictureSequence(bool random, ShowPlace place) : m_random(random), m_place(std::move(place)) {}

    // The next picture among count, which becomes the current one; -1 for no pictures.
    int32_t Next(int32_t count, const Draw& draw);
    // The picture that Next will give, drawn now if it was not yet.
    int32_t Peek(int32_t count, const Draw& draw);
    // The picture Next gave last; -1 before the first.
    int32_t Current() const { return m_current; }
    const ShowPlace& Place() const { return m_place; }

private:
    int32_t After(int32_t current, int32_t count, const Draw& draw) const;

    bool m_random;
    ShowPlace m_place;
    int32_t m_current = -1;
    std::optional<int32_t> m_ahead;
};

// The random order's pick among count pictures: draw(count) gives 0..count-1. While the
// pick repeats current, or another monitor shows it (taken), and there are more pictures
// than the pick must avoid, it is drawn again, at most 300 times. When the redraws find
// nothing (every picture taken), the first picture from the last draw on, round the list,
// that is neither current nor coming to another monitor is taken; the last redraw stands
// when there is none, or no coming is given.
int32_t RandomPictureIndex(int32_t count, int32_t current, const std::function<int32_t(int32_t)>& draw,
                           const std::function<bool(int32_t)>& taken = {},
                           const std::function<bool(int32_t)>& coming = {});

// Where the place's show starts in a list of count pictures in order: the monitors share
// the list in equal parts, the first monitor's show at its start.
int32_t StartIndex(const ShowPlace& place, int32_t count);
