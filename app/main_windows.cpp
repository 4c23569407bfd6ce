#include "app/main_windows.h"

#include "app/command_line.h"

#ifdef IMAGESAVER_HAVE_DIALOG
#define DIALOG_WINDOW(f) f
#else
#define DIALOG_WINDOW(f) nullptr
#endif
#ifdef IMAGESAVER_HAVE_SCREENS
#define SCREENS_WINDOW(f) f
#else
#define SCREENS_WINDOW(f) nullptr
#endif

namespace {

const ModeWindow kModeWindows[] = {
    {1, -1, "TDistributeConfigForm", DIALOG_WINDOW(CreateDistributeConfigForm)},
    {2, -1, "TDistributeConfigForm", DIALOG_WINDOW(CreateDistributeConfigForm)},
    {3, -1, "TFullscreenForm", SCREENS_WINDOW(CreateFullscreenForm)},
    {4, 1, "TCommercePreviewForm", SCREENS_WINDOW(CreateCommercePreviewForm)},
    {4, 0, "TPreviewForm", SCREENS_WINDOW(CreatePreviewForm)},
};

}  // namespace

const ModeWindow* MainWindowFor(int32_t runMode, bool staticPreview)
{
    for (const ModeWindow& w : kModeWindows) {
        if (w.runMode == runMode && (w.staticPreview < 0 || (w.staticPreview == 1) == staticPreview))
            return &w;
    }
    return nullptr;
}

void InstallWindowLayerHooks()
{
#ifdef IMAGESAVER_HAVE_SCREENS
    ForegroundWindow().get = GetForegroundWindowId;
    ForegroundWindow().restore = SetForegroundWindowId;
#endif
}
