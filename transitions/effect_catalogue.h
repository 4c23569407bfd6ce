#pragma once
// The effect catalogue: the 150 numbered transition effects, their names and their
// rules. Effect numbers are defined here and nowhere else; 0 means "no effect" and is
// not in the catalogue. Names are not unique (18 and 33, 25 and 34): an effect is
// identified by its number only.
//
// Built on first use from constant tables; read-only afterwards, so any thread may read it.
#include <array>
#include <cstdint>
#include <optional>

#include "config/effect_numbers.h"
#include "transitions/effect.h"

// The catalogue indexed by effect number: entries 1..150. Entry 0 is a placeholder
// (empty name, no procedure) so that the index is the number. Proc is set for the
// procedure effects 128..150 whose family exists; the renderer applies the rules of
// 1..127 itself.
const std::array<TEffect, kEffectCount + 1>& Effects();

// The display name of effect number (1..150), or "" for any other number.
const char* EffectName(int32_t number);

// The rule of effect number, or nullptr when the number is outside 1..150 or its family
// has no rule for it yet.
const EffectRule* FindEffectRule(int32_t number);

// The kind of effect number, as its rule says; nothing for a number without a rule.
std::optional<EffectKind> KindOfEffect(int32_t number);
