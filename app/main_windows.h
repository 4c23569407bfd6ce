#pragma once
// The main window of each run mode: the one place where the windows plug into the entry.
// Each window's layer provides its factory (dialog/, screens/); the factory creates the
// window, shows it and hands it over; the entry then runs the event loop until the window
// ends it, and destroys the window afterwards.
#include <cstdint>
#include <memory>

class QWidget;

using MainWindowFactory = std::unique_ptr<QWidget> (*)();

struct ModeWindow {
    int32_t runMode;
    int staticPreview;        // -1 any, 0 live preview, 1 static preview
    const char* window;       // the window's name, for messages
    MainWindowFactory create;
};

// The window for the run mode (1 to 4); nullptr for any other mode.
const ModeWindow* MainWindowFor(int32_t runMode, bool staticPreview);

