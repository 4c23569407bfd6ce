/*
 * Gathers the rules of every effect family into one table indexed by effect number, pairs each
 * number with its display name, and serves lookups from that table. The table is built once, on
 * the first lookup that needs it, by walking each family's span and checking every rule before
 * storing a pointer to it. Effects, FindEffectRule and KindOfEffect all go through that build,
 * while EffectName reads only the constant name list and never triggers it.
 */
#include "transitions/effect_catalogue.h"

#include <stdexcept>
#include <string>

#include "transitions/effect_families.h"

namespace {

// The names exactly as savers and their authors know them, spelling included.
constexpr const char* kNames[kEffectCount + 1] = {
    "",
    "Expand from right",
    "Expand from left",
    "Slide in from right",
    "Slide in from left",
    "Reveal from left",
    "Reveal from right",
    "Expand in from right",
    "Expand in from left",
    "Expand in to middle",
    "Expand out from middle",  // 10
    "Reveal out from middle",
    "Reveal in from sides",
    "Expand in from sides",
    "Unroll from left",
    "Unroll from right",
    "Build up from right",
    "Build up from left",
    "Expand from bottom",
    "Expand from top",
    "Slide in from bottom",  // 20
    "Slide in from top",
    "Reveal from top",
    "Reveal from bottom",
    "Expand in from bottom",
    "Expand in from top",
    "Expand in to middle (horiz)",
    "Expand out from middle (horiz)",
    "Reveal from middle (horiz)",
    "Slide in from top / bottom",
    "Expand in from top / bottom",  // 30
    "Unroll from top",
    "Unroll from bottom",
    "Expand from bottom",
    "Expand in from top",
    "Expand from bottom right",
    "Expand from top right",
    "Expand from top left",
    "Expand from bottom left",
    "Slide in from bottom right",
    "Slide in from top right",  // 40
    "Slide in from top left",
    "Slide in from bottom left",
    "Reveal from top left",
    "Reveal from bottom left",
    "Reveal from bottom right",
    "Reveal from top right",
    "Appear and Contract to top left",
    "Appear and Contract to bottom left",
    "Appear and Contract to bottom right",
    "Appear and Contract to top right",  // 50
    "Appear and Contract to middle",
    "Expand out from centre",
    "Reveal out from centre",
    "Reveal in to centre",
    "Quarters Reveal in to middle",
    "Quarters Expand to middle",
    "Quarters Slide in to middle",
    "Curved Reveal from left",
    "Curved Reveal from right",
    "Bars in from right",  // 60
    "Bars in from left",
    "Bars left then right",
    "Bars right then left",
    "Bars from both sides",
    "Uneven shred from right",
    "Uneven shred from left",
    "Uneven shred out from middle (horiz)",
    "Uneven shred in to middle (horiz)",
    "Curved Reveal from top",
    "Curved Reveal from bottom",  // 70
    "Bars from bottom",
    "Bars from top",
    "Bars top then bottom",
    "Bars bottom then top",
    "Bars from top and bottom",
    "Unven shred from bottom",
    "Uneven shred from top",
    "Uneven shred from horizon",
    "Uneven shred in to horizon",
    "Curved reveal from top left",  // 80
    "Curved reveal from top right",
    "Curved reveal from bottom left",
    "Curved reveal from bottom right",
    "Circular reveal from centre",
    "Circular reveal to centre",
    "Criss Cross reveal from bottom right",
    "Criss Cross reveal from top right",
    "Criss Cross reveal from bottom left",
    "Criss Cross reveal from top left",
    "Criss Cross reveal bounce from top left",  // 90
    "Criss Cross reveal bounce from bottom left",
    "Criss Cross reveal bounce from top right",
    "Criss Cross reveal bounce from bottom right",
    "Criss Cross reveal from right top and bottom",
    "Criss Cross reveal from left top and bottom",
    "Criss Cross reveal from left right and bottom",
    "Criss Cross reveal from left right and top",
    "Criss Cross reveal from top left right and bottom",
    "Criss Cross reveal from bottom left top right",
    "Uneven shred from bottom and right",  // 100
    "Uneven shred from top and right",
    "Uneven shred from bottom and left",
    "Uneven shred from top and left",
    "Uneven shred from horiz and right",
    "Uneven shred from horiz and left",
    "Uneven shred from bottom and vert middle",
    "Uneven shred from top and vert middle",
    "Uneven shred from centre",
    "Uneven shred to centre",
    "Reveal diagonal from top left",  // 110
    "Reveal diagonal from top right",
    "Reveal diagonal from bottom left",
    "Reveal diagonal from bottom right",
    "Diagonal sweep from top left bottom right anticlockwise",
    "Diagonal sweep from top left bottom right clockwise",
    "Starburst clockwise from center",
    "Triangular shred to top left",
    "Fade",
    "Pivot from top left",
    "Pivot from bottom left",  // 120
    "Pivot from top right",
    "Pivot from bottom right",
    "Speckle appear from right",
    "Speckle appear from left",
    "Speckle appear from bottom",
    "Speckle appear from top",
    "Random squares appear",
    "Push right",
    "Push left",
    "Push and squeeze right",  // 130
    "Push and squeeze left",
    "Push down",
    "Push up",
    "Push and sqeeze down",
    "Push and sqeeze up",
    "Blind vertically",
    "Blind horizontally",
    "Uneven blind from left",
    "Uneven blind from right",
    "Uneven blind from top",  // 140
    "Uneven blind from bottom",
    "Rectangular shred",
    "Sweep clockwise",
    "Sweep anticlockwise",
    "Rectangles apear from left and disapear to right",
    "Rectangles apear from right and disapear to left",
    "Rectangles apear from up and disapear to bottom",
    "Rectangles apear from bottom and disapear to up",
    "Rotational rectangle",
    "Rotational star",  // 150
};

// True when the rule carries the function that its Kind calls for, such as Pixel for a pixel rule;
// any Kind value not listed falls through to false.
bool HasFunctionOfKind(const EffectRule& rule)
{
    switch (rule.Kind) {
    case EffectKind::Copy: return rule.Copy != nullptr;
    case EffectKind::Region: return rule.RegionOf != nullptr;
    case EffectKind::Pixel: return rule.Pixel != nullptr;
    case EffectKind::Procedure: return rule.Proc != nullptr;
    }
    return false;
}

// Numbers with no rule keep a null pointer, which callers treat as "no effect".
struct Catalogue {
    // These point into the spans the families return, so those spans must outlive the catalogue.
    std::array<const EffectRule*, kEffectCount + 1> rules{};
    // Entry n always carries kNames[n], whether or not number n has a rule.
    std::array<TEffect, kEffectCount + 1> effects{};

    Catalogue()
    {
        using Family = std::span<const EffectRule> (*)();
        // Rules are taken family by family in this order, but the order only affects which
        // duplicate is the one reported.
        constexpr Family kFamilies[] = {HorizontalCopyEffects, VerticalCornerCopyEffects, BarShredEffects,
                                        CurvedDiagonalEffects, SpeckleBlindEffects,       FadePivotPushEffects};
        for (Family family : kFamilies) {
            // Each family is called once here, and every rule it returns is checked before it is
            // stored.
            for (const EffectRule& rule : family()) {
                // A rule under a number out of range or taken, or without the function of
                // its kind, is a programming error of its family: refuse it at start
                // rather than render something else.
                if (rule.Number < 1 || rule.Number > kEffectCount || rules[rule.Number] || !HasFunctionOfKind(rule))
                    throw std::logic_error("effect rule " + std::to_string(rule.Number) + " is misplaced");
                // Index 0 is never filled, because numbers below 1 are refused.
                rules[rule.Number] = &rule;
            }
        }
        // Only procedure rules get a function in the public table; for example, a copy rule
        // numbered 5 yields {kNames[5], nullptr}, and its rule is reached through FindEffectRule
        // instead.
        for (int32_t n = 0; n <= kEffectCount; ++n)
            effects[n] =
                TEffect{kNames[n], rules[n] && rules[n]->Kind == EffectKind::Procedure ? rules[n]->Proc : nullptr};
    }
};

const Catalogue& TheCatalogue()
{
    // C++ makes this initialization thread-safe. If the constructor throws, the logic_error
    // reaches the caller, and the next call tries the build again.
    static const Catalogue catalogue;
    return catalogue;
}

}  // namespace

const std::array<TEffect, kEffectCount + 1>& Effects()
{
    // The first call builds the catalogue, so a misplaced rule surfaces here as a thrown
    // logic_error.
    return TheCatalogue().effects;
}

const char* EffectName(int32_t number)
{
    // The range check comes first, so 0, negative numbers and numbers above kEffectCount all give
    // "" without indexing the array.
    return number >= 1 && number <= kEffectCount ? kNames[number] : "";
}

const EffectRule* FindEffectRule(int32_t number)
{
    // Out-of-range numbers are turned away before the catalogue is touched, and in-range numbers
    // whose family supplied no rule give the stored nullptr.
    return number >= 1 && number <= kEffectCount ? TheCatalogue().rules[number] : nullptr;
}

std::optional<EffectKind> KindOfEffect(int32_t number)
{
    // Both out-of-range numbers and in-range numbers without a rule arrive here as nullptr, and
    // both come back as std::nullopt.
    if (const EffectRule* rule = FindEffectRule(number))
        return rule->Kind;
    return std::nullopt;
}
