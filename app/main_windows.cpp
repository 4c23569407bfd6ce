#include "app/main_windows.h"

#include "app/command_line.h"

#ifdef IMAGESAVER_HAVE_DIALOG
#define DIALOG_WINDOW(f) f
#else
#define DIALOG_WINDOW(f) nullptr
#endif
#ifdef IMAGESAVER_HAVE_FULLSCREEN_FORM
#define FULLSCREEN_WINDOW(f) f
#else
#define FULLSCREEN_WINDOW(f) nullptr
#endif
#ifdef IMAGESAVER_HAVE_PREVIEW_FORM
#define PREVIEW_WINDOW(f) f
#else
#define PREVIEW_WINDOW(f) nullptr
#endif

namespace {

const ModeWindow kModeWindows[] = {
    {1, -1, "TDistributeConfigForm", DIALOG_WINDOW(CreateDistributeConfigForm)},
    {2, -1, "TDistributeConfigForm", DIALOG_WINDOW(CreateDistributeConfigForm)},
    {3, -1, "TFullscreenForm", FULLSCREEN_WINDOW(CreateFullscreenForm)},
    {4, 1, "TCommercePreviewForm", PREVIEW_WINDOW(CreateCommercePreviewForm)},
    {4, 0, "TPreviewForm", PREVIEW_WINDOW(CreatePreviewForm)},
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
#ifdef IMAGESAVER_HAVE_FULLSCREEN_FORM
    ForegroundWindow().get = GetForegroundWindowId;
    ForegroundWindow().restore = SetForegroundWindowId;
#endif
}
