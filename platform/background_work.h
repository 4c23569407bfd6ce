#pragma once
// Work that runs away from the GUI thread: reading and decoding the next picture while the
// current one shows. Without an installed service the work runs at once on the caller's
// thread, which is what tests stepping a show on a virtual clock want.
#include <functional>

namespace platform {

class BackgroundWork {
public:
    virtual ~BackgroundWork() = default;
    // Runs job on a worker thread and returns at once. The job must own what it uses: its
    // caller may be gone before it ends.
    virtual void Run(std::function<void()> job) = 0;
    // Whether a job still runs. The end of the process does not wait for one (a picture
    // read for a show that has closed): it leaves out its own teardown instead, which would
    // take libraries down under the job.
    virtual bool Busy() = 0;
};

// Runs job on the installed service, or at once when none is installed.
void RunInBackground(std::function<void()> job);

}  // namespace platform
