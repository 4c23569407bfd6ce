/*
 * A fixed table maps each run mode, and for previews the static choice, to its window's factory;
 * MainWindowFor returns the first row that matches.
 */
#include "app/main_windows.h"

#include "dialog/distribute_config_form.h"
#include "screens/commerce_preview_form.h"
#include "screens/fullscreen_form.h"
#include "screens/preview_form.h"

namespace {

const ModeWindow kModeWindows[] = {
    {1, -1, "TDistributeConfigForm", CreateDistributeConfigForm},
    {2, -1, "TDistributeConfigForm", CreateDistributeConfigForm},
    {3, -1, "TFullscreenForm", CreateFullscreenForm},
    {4, 1, "TCommercePreviewForm", CreateCommercePreviewForm},
    {4, 0, "TPreviewForm", CreatePreviewForm},
};

}  // namespace

const ModeWindow* MainWindowFor(int32_t runMode, bool staticPreview)
{
    for (const ModeWindow& w : kModeWindows) {
        // -1 matches either choice; for mode 4, true picks the row marked 1 and false the row
        // marked 0.
        if (w.runMode == runMode && (w.staticPreview < 0 || (w.staticPreview == 1) == staticPreview))
            return &w;
    }
    return nullptr;
}

