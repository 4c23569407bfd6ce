// imagesaver: the run-time of a picture screen saver. One start, one job:
// /s the show, /p <window> the preview, /c or nothing the settings dialog,
// /a <window> the password change. The exit code is 0, except when the windows cannot be
// shown at all (no X display): then 1, with the reason on stderr.
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/command_line.h"
#include "app/entry.h"
#include "app/main_windows.h"
#include "app/program_path.h"
#include "app/termination_signals.h"
#include "config/ini_registry.h"
#include "config/run_mode.h"
#include "config/settings.h"
#include "config/utils.h"
#include "music/music_start.h"
#include "music/playlist.h"
#include "platform/background_work.h"
#include "platform/desktop.h"
#include "platform/linux/linux_services.h"
#include "platform/qt/qt_services.h"
#include "platform/sdl/sdl_media_player.h"
#include "platform/services.h"
#include "platform/x11/desktop.h"
#include "platform/x11/display_check.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const std::string text = InformationRequested(args); !text.empty()) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    platform::linux_impl::InstallLinuxServices();
    config::InstallIniRegistry();
    platform_sdl::InstallSdlMediaPlayers();
    platform::x11::InstallX11Desktop();
    // Opened before anything talks to the X server: the entry asks for the active window
    // over a connection of its own, and if ours were not open then, that one's close could
    // leave the server without clients, which makes some servers reset.
    auto display = std::make_unique<platform::x11::DisplayCheck>();
    // The saver is known by the name it was started under: a link named after the saver
    // to a shared binary reads that saver's settings. A bare name was found through PATH
    // (xscreensaver starts its programs so); failing both, the program's own file stands
    // (/proc/self/exe).
    if (const std::string started = ProgramPathAsStarted(argc > 0 ? argv[0] : "", std::getenv("PATH"));
        !started.empty())
        SetProgramFileName(started);

    if (StartEntry(args) != EntryOutcome::CreateWindow)
        return 0;

    const bool staticPreview = RunMode == 4 && UseStaticPreview();
    const ModeWindow* mode = MainWindowFor(RunMode, staticPreview);
    if (!mode)
        return 0;

    if (!display->Problem().empty()) {
        std::fprintf(stderr, "imagesaver: %s\n", display->Problem().c_str());
        return 1;
    }
    QApplication application(argc, argv);
    display.reset();  // Qt holds its own connection now
    platform::qt::InstallQtServices();
    QWidget* mainWindow = nullptr;
    EndOnTerminationSignals([&mainWindow] {
        // The show's close stops the music and gives the X server its saver back.
        if (RunMode == 3 && mainWindow)
            mainWindow->close();
        QCoreApplication::exit(0);
    });
    try {
        std::unique_ptr<QWidget> window = mode->create();
        mainWindow = window.get();
        if (window)
            QApplication::exec();
        mainWindow = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "imagesaver: %s\n", error.what());
    }

    // The show's window has stopped the music; the players go while the services they
    // post their notices through are still there.
    music::FreeMusicPlayers();
    platform::Desktop* desktop = platform::Services().desktop;
    if (RunMode == 3 && PreviousForegroundWindow != 0 && desktop)
        desktop->ActivateWindow(PreviousForegroundWindow);
    // A picture still being read when the show closed (a key during a long decode) is let
    // finish before the process takes its libraries down.
    if (platform::BackgroundWork* background = platform::Services().background)
        background->WaitIdle();
    return 0;
}
