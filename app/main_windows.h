#pragma once
// The main window of each run mode. This table is the one place where the windows plug
// into the entry: each is built in its own layer and compiled in when that layer exists.
//
// The window layers provide these functions (declared here, defined there). Each creates
// its window, shows it and hands it over; the entry then runs the event loop until the
// window ends it, and destroys the window afterwards.
//   dialog/  (target dialog):  CreateDistributeConfigForm
//   screens/ (target screens): CreateFullscreenForm, CreatePreviewForm,
//            CreateCommercePreviewForm, GetForegroundWindowId, SetForegroundWindowId
#include <cstdint>
#include <memory>

class QWidget;

std::unique_ptr<QWidget> CreateDistributeConfigForm();
std::unique_ptr<QWidget> CreateFullscreenForm();
std::unique_ptr<QWidget> CreatePreviewForm();          // the live show inside HostWindow
std::unique_ptr<QWidget> CreateCommercePreviewForm();  // the one fixed picture inside HostWindow
uint64_t GetForegroundWindowId();                      // 0 when none is known
void SetForegroundWindowId(uint64_t window);

using MainWindowFactory = std::unique_ptr<QWidget> (*)();

struct ModeWindow {
    int32_t runMode;
    int staticPreview;        // -1 any, 0 live preview, 1 static preview
    const char* window;       // the window's name, for messages
    MainWindowFactory create; // nullptr while its layer is not built
};

// The window for the run mode (1 to 4); nullptr for any other mode.
const ModeWindow* MainWindowFor(int32_t runMode, bool staticPreview);

// Wires what the window layers offer beyond the windows (the foreground-window hooks).
void InstallWindowLayerHooks();
