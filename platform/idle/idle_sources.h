#pragma once
// Every idle source, in the order imagesaver-idle tries them: the desktop's own
// notifications first (they see inhibitors and every input device), the X server's counter
// last. A new desktop is one more file and one more line in idle_sources.cpp.
#include <memory>
#include <string>
#include <vector>

#include "platform/idle_source.h"

namespace platform {

struct IdleSourceKind {
    const char* name;
    // The source when this desktop offers it; else null with the reason in `why`.
    std::unique_ptr<IdleSource> (*open)(std::string& why);
};

const std::vector<IdleSourceKind>& IdleSourceKinds();

// One of each file.
std::unique_ptr<IdleSource> OpenExtIdleNotify(std::string& why);
std::unique_ptr<IdleSource> OpenKdeIdle(std::string& why);
std::unique_ptr<IdleSource> OpenMutterIdleMonitor(std::string& why);
std::unique_ptr<IdleSource> OpenX11ScreenSaver(std::string& why);

}  // namespace platform
