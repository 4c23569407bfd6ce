/*
 * Cuts the process short while background work is busy; otherwise returns.
 */
#include "app/process_end.h"

#include <cstdio>
#include <cstdlib>

#include "platform/background_work.h"
#include "platform/services.h"

void EndAtOnceIfBackgroundBusy(int code)
{
    platform::BackgroundWork* background = platform::Services().background;
    if (!background || !background->Busy())
        return;
    // _Exit does not flush stdio, so buffers are flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
}
