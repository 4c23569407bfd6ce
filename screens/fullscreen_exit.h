#pragma once
// When the user's input ends the show. The full-screen window's message filter turns each
// input event into a SaverInput and acts on the verdict; the rules live here, free of Qt,
// as one table.
#include <cstdint>

struct ExitConditions {
    bool MouseMove = false;
    bool MousePress = false;
    bool KeyboardPress = false;
    bool ShowCursor = false;
    bool OnlyEscKeyExit = false;

    // The saver's own choice, from SaverSetting.
    static ExitConditions FromSettings();
    // None of the four ways out is chosen: any key still ends the show, so it can be left.
    bool NoExitConditionSet() const { return !MouseMove && !MousePress && !KeyboardPress && !OnlyEscKeyExit; }
};

enum class SaverInput : uint8_t {
    KeyDown,        // any key, with or without Alt
    EscapeKeyDown,  // the Escape key, with or without a modifier
    MouseMove,
    LeftButtonDown,
    RightButtonDown,
    OtherButtonDown,  // middle and extra buttons, the wheel
};

enum class ExitVerdict : uint8_t {
    Pass,            // the event goes on to its window
    TryExit,         // ask to end; the event still goes on
    TryExitHandled,  // ask to end; the event is eaten
};

// The verdict for one input event. A mouse move within the tolerance uses one unit of
// tolerance (decrements it) and passes; the next one asks to end.
ExitVerdict DecideExit(const ExitConditions& conditions, SaverInput input, int32_t& tolerance);
