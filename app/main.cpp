// imagesaver: the run-time of a picture screen saver. One start, one job:
// /s the show, /p <window> the preview, /c or nothing the settings dialog,
// /a <window> the password change. The windows go to Wayland or X11, whichever Qt can draw
// on (platform/display_choice.h). The exit code is 0, except when the windows cannot be
// shown at all (no display, or no X display for the preview): then 1, with the reason on
// stderr. A start while another saver of this program runs ends at once with 0, and says
// so on stderr.
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/entry.h"
#include "app/main_windows.h"
#include "app/process_end.h"
#include "app/program_path.h"
#include "app/termination_signals.h"
#include "config/ini_registry.h"
#include "config/run_mode.h"
#include "config/settings.h"
#include "config/utils.h"
#include "music/music_start.h"
#include "music/playlist.h"
#include "platform/desktop.h"
#include "platform/display_choice.h"
#include "platform/linux/linux_services.h"
#include "platform/linux/wayland_socket.h"
#include "platform/modules.h"
#include "platform/qt/platform_plugins.h"
#include "platform/qt/qt_services.h"
#include "platform/services.h"
#include "platform/sound_module.h"
#include "platform/x11/desktop.h"
#include "platform/x11/display_check.h"

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The display the run mode's windows go to. An X display opened to look at it is kept in
// x11Display.
platform::DisplayChoice ChooseDisplay(const std::vector<std::string>& args,
                                      std::unique_ptr<platform::x11::DisplayCheck>& x11Display)
{
    const X11Requirement x11 = X11RequirementOf(args);
    const platform::DisplayProbes probes{
        [] {
            return platform::linux_impl::WaylandSocketAccepts(Environment("WAYLAND_DISPLAY"),
                                                              Environment("XDG_RUNTIME_DIR"));
        },
        [] { return platform::qt::PlatformPluginInstalled("wayland"); },
        [&x11Display] {
            x11Display = std::make_unique<platform::x11::DisplayCheck>();
            return x11Display->Opened();
        },
    };
    return platform::ChooseDisplay({Environment("QT_QPA_PLATFORM"), Environment("WAYLAND_DISPLAY"),
                                    Environment("DISPLAY"), x11.need, x11.feature},
                                   probes);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const std::string text = InformationRequested(args); !text.empty()) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    platform::linux_impl::ReturnLargeBlocksToSystem();
    platform::linux_impl::InstallLinuxServices();
    config::InstallIniRegistry();
    platform::InstallSoundModulePlayers();
    // The display is chosen before anything talks to a display server. On X11 the check's
    // connection is opened first and held: the entry asks for the active window over a
    // connection of its own, and if ours were not open then, that one's close could leave
    // the server without clients, which makes some servers reset. On Wayland nothing asks
    // the X server anything (Xwayland would be started for it), and the desktop services
    // without a Wayland counterpart stay uninstalled: they do nothing.
    std::unique_ptr<platform::x11::DisplayCheck> x11Display;
    const platform::DisplayChoice display = ChooseDisplay(args, x11Display);
    if (display.kind == platform::DisplayKind::X11)
        platform::x11::InstallX11Desktop();
    // The saver is known by the name it was started under: a link named after the saver
    // to a shared binary reads that saver's settings. A bare name was found through PATH
    // (xscreensaver starts its programs so); failing both, the program's own file stands
    // (/proc/self/exe).
    if (const std::string started = ProgramPathAsStarted(argc > 0 ? argv[0] : "", std::getenv("PATH"));
        !started.empty())
        SetProgramFileName(started);
    // The program's modules (today's picture formats, the media player) are loaded when
    // first needed, found from the real program (a saver's link or copy may lie anywhere).
    platform::LookForModulesBeside(RealProgramFile());

    switch (StartEntry(args)) {
    case EntryOutcome::CreateWindow:
        break;
    case EntryOutcome::AlreadyRunning:
        // Said, as a start that does nothing would otherwise leave the user guessing; the
        // exit code stays 0, as callers expect of a saver that is simply not needed twice.
        std::fputs("imagesaver: another saver of this program runs for this user (a show, a preview or a "
                   "settings dialog, on any display): this one ends\n",
                   stderr);
        return 0;
    default:
        return 0;
    }

    const bool staticPreview = RunMode == 4 && UseStaticPreview();
    const ModeWindow* mode = MainWindowFor(RunMode, staticPreview);
    if (!mode)
        return 0;

    if (display.kind == platform::DisplayKind::None) {
        std::fprintf(stderr, "imagesaver: %s\n", display.problem.c_str());
        return 1;
    }
    // Qt is told the platform chosen, so that it draws where the check looked.
    std::string platformName = display.qtPlatform;
    std::vector<char*> qtArgs(argv, argv + argc);
    static char platformOption[] = "-platform";
    qtArgs.insert(qtArgs.begin() + (qtArgs.empty() ? 0 : 1), {platformOption, platformName.data()});
    int qtArgc = static_cast<int>(qtArgs.size());
    qtArgs.push_back(nullptr);
    QApplication application(qtArgc, qtArgs.data());
    x11Display.reset();  // Qt holds its own connection now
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
    // What the program leaves behind (settings, the X server's own saver, the music) is done
    // by now: a picture still being read is not waited for.
    EndAtOnceIfBackgroundBusy(0);
    return 0;
}
