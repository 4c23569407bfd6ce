#include "screens/fullscreen_exit.h"

#include "config/settings.h"

namespace {

using Condition = bool (*)(const ExitConditions&);

struct ExitRule {
    SaverInput input;
    Condition applies;
    ExitVerdict verdict;
};

bool EscapeOnly(const ExitConditions& c) { return c.OnlyEscKeyExit; }
bool AnyKey(const ExitConditions& c)
{
    return !c.OnlyEscKeyExit && (c.ShowCursor || c.KeyboardPress || c.NoExitConditionSet());
}
// A visible cursor is for using the mouse: then no mouse input ends the show.
bool MouseMoves(const ExitConditions& c) { return !c.ShowCursor && !c.OnlyEscKeyExit && c.MouseMove; }
bool MouseButtons(const ExitConditions& c) { return !c.ShowCursor && !c.OnlyEscKeyExit && c.MousePress; }

// The first rule for the input whose condition holds decides; no rule: the event passes.
// A mouse move's TryExit is subject to the tolerance (DecideExit).
constexpr ExitRule kRules[] = {
    {SaverInput::EscapeKeyDown, EscapeOnly, ExitVerdict::TryExit},
    {SaverInput::EscapeKeyDown, AnyKey, ExitVerdict::TryExit},
    {SaverInput::KeyDown, AnyKey, ExitVerdict::TryExit},
    {SaverInput::MouseMove, MouseMoves, ExitVerdict::TryExit},
    {SaverInput::LeftButtonDown, MouseButtons, ExitVerdict::TryExitHandled},
    {SaverInput::RightButtonDown, MouseButtons, ExitVerdict::TryExitHandled},
};

}  // namespace

ExitConditions ExitConditions::FromSettings()
{
    const TSaverSetting& s = SaverSetting;
    return ExitConditions{s.MouseMove, s.MousePress, s.KeyboardPress, s.ShowCursor, s.OnlyEscKeyExit};
}

ExitVerdict DecideExit(const ExitConditions& conditions, SaverInput input, int32_t& tolerance)
{
    for (const ExitRule& rule : kRules) {
        if (rule.input != input || !rule.applies(conditions))
            continue;
        if (input == SaverInput::MouseMove && tolerance > 0) {
            --tolerance;
            return ExitVerdict::Pass;
        }
        return rule.verdict;
    }
    return ExitVerdict::Pass;
}
