#pragma once
// Effect sets and their text form in the settings file: a comma list in which every
// number is followed by a comma ("5,7,").
#include <bitset>
#include <string>
#include <string_view>

#include "config/effect_numbers.h"

// The numbers 0..kEffectCount + 1; only 1..kEffectCount name effects.
using TEffectSet = std::bitset<kEffectCount + 2>;

// The list the show chooses from when the file names none: 105 of the 150 effects.
extern const char* const DefaultUseEffects;

// Tokens before each comma that are decimal integers 0..kEffectCount + 1 join the set; other tokens and
// whatever follows the last comma are skipped.
TEffectSet ParseEffectList(std::string_view text);

// The set written back in the same form, ascending.
std::string EffectListText(const TEffectSet& set);

// The key of a picture in the section "effects": its file name with "[" and "]" removed.
std::string EffectsKeyOf(const std::string& picturePath);
