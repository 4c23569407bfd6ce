// imagesaver-idle: starts a saver's show each time the user has been idle a while, on the
// desktops where nothing else starts savers (Wayland, GNOME, X11 without xscreensaver).
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "idle/child_show.h"
#include "idle/idle_loop.h"
#include "idle/idle_options.h"
#include "idle/idle_session.h"
#include "platform/idle/idle_sources.h"

namespace {

// Tries the idle source kinds in the order IdleSourceKinds gives and keeps the first that opens.
// Each refusal adds its kind's name and reason, so when none opens the message lists them all.
std::unique_ptr<platform::IdleSource> FirstSource()
{
    std::string reasons;
    for (const platform::IdleSourceKind& kind : platform::IdleSourceKinds()) {
        std::string why;
        if (std::unique_ptr<platform::IdleSource> source = kind.open(why))
            return source;
        reasons += std::string("\n  ") + kind.name + ": " + why;
    }
    std::fprintf(stderr, "imagesaver-idle: no way to learn the user's idle time here:%s\n", reasons.c_str());
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    // argv[0] is the program's name and is left out of the options.
    const IdleOptions options = ParseIdleOptions(std::vector<std::string>(argv + 1, argv + argc));
    switch (options.action) {
    case IdleOptions::Action::Help:
        std::fputs(kIdleUsage, stdout);
        return 0;
    case IdleOptions::Action::Version:
        std::printf("imagesaver-idle %s\n", IMAGESAVER_VERSION);
        return 0;
    case IdleOptions::Action::Usage:
        std::fprintf(stderr, "imagesaver-idle: %s\n%s", options.error.c_str(), kIdleUsage);
        // Exit code 2 marks a bad command line, and 1 below marks a failure to set up.
        return 2;
    case IdleOptions::Action::Run:
        break;
    }
    // A saver name with a slash is a path and is checked here to be executable. A bare name is
    // left for posix_spawnp to find in PATH, so a missing one fails only when a show is started.
    if (options.saver.find('/') != std::string::npos && access(options.saver.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "imagesaver-idle: no program %s to start\n%s", options.saver.c_str(), kIdleUsage);
        return 2;
    }
    // Blocked before the sources open: a SIGTERM meanwhile waits for the loop, which then
    // ends at once.
    const int signals = BlockedSignalsFd();
    if (signals < 0) {
        std::perror("imagesaver-idle: signals");
        return 1;
    }
    std::unique_ptr<platform::IdleSource> source = FirstSource();
    if (!source)
        return 1;
    const std::chrono::seconds timeout(options.timeoutSeconds);
    try {
        // Arming can throw IdleSourceLost, as the loop can; here it ends the program before any
        // show starts.
        source->Arm(timeout);
    } catch (const platform::IdleSourceLost& lost) {
        std::fprintf(stderr, "imagesaver-idle: %s: %s\n", source->Name().c_str(), lost.what());
        return 1;
    }
    std::fprintf(stderr, "imagesaver-idle: %s tells the idle time; %s /s starts after %u s without input\n",
                 source->Name().c_str(), options.saver.c_str(), options.timeoutSeconds);
    // show is declared before session, which keeps a reference to it as its launcher, so session
    // is destroyed first.
    ChildShow show(options.saver);
    IdleSession session(show);
    return RunIdleLoop(*source, session, show, signals);
}
