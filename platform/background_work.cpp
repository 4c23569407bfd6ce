/*
 * Hands job to the installed background service, or runs it at once on the caller's thread.
 */
#include "platform/background_work.h"

#include <utility>

#include "platform/services.h"

namespace platform {

void RunInBackground(std::function<void()> job)
{
    if (BackgroundWork* background = Services().background)
        background->Run(std::move(job));
    else
        job();
}

}  // namespace platform
