#pragma once
// How many transition effects there are. The catalogue numbers them 1..kEffectCount
// (transitions/effect_catalogue.h) and 0 means "no effect"; the settings' effect sets hold
// one number more on each side. Kept at the bottom of the layers so that both count from
// this one constant.
#include <cstdint>

inline constexpr int32_t kEffectCount = 150;
