#pragma once
// The effect families, one file each, and the numbers each one covers. Each accessor
// returns the family's rules (transitions/effect.h) in any order; the catalogue joins
// them by number. A number without a rule renders as "no effect": the first frame shows
// the new picture whole and ends the transition.
#include <span>

#include "transitions/effect.h"

// 1..17, copy: transitions/effects_horizontal_copy.cpp
std::span<const EffectRule> HorizontalCopyEffects();
// 18..57, copy: vertical, corner, centre and quarter copies
std::span<const EffectRule> VerticalCornerCopyEffects();
// 60..68, 71..79, 86..109, region: bars, criss-cross bars and uneven shreds
std::span<const EffectRule> BarShredEffects();
// 58, 59, 69, 70, 80..85, 110..117 region; 143, 144, 149, 150 procedure:
// curved, diagonal, sweeping and rotating shapes
std::span<const EffectRule> CurvedDiagonalEffects();
// 123..127 region; 136..142, 145..148 procedure: speckles, random squares, blinds, strips
std::span<const EffectRule> SpeckleBlindEffects();
// 118..122 pixel; 128..135 procedure: fade, pivots, push and squeeze
std::span<const EffectRule> FadePivotPushEffects();
