/*
 * Tests the program's entry: how the command line sets RunMode, HostWindow, EmbedWindow and
 * PreviousForegroundWindow, the X11 need worked out before parsing, the help and version text,
 * finding the program through PATH, the mode-to-window table, and StartEntry's instance lock,
 * settings reading and password change. ParseCommandLine and StartEntry work on process-wide
 * globals, services and the environment, so each test sets what it needs and clears it again.
 * EntryTest starts every test with empty settings and a settings file beside a program path in a
 * temporary folder, on a test platform that records the locks taken and the password calls made.
 */
#include "app/entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/command_line.h"
#include "app/main_windows.h"
#include "app/program_path.h"
#include "config/run_mode.h"
#include "config/settings.h"
#include "config/utils.h"
#include "platform/desktop.h"
#include "platform/services.h"
#include "platform/testing/test_platform.h"
#include "tests/config/temp_folder.h"

namespace {

// The window the user was in: 77.
class FakeDesktop final : public platform::Desktop {
public:
    // The cases expect this value in PreviousForegroundWindow for the show and configure switches,
    // and 0 for the others.
    uint64_t ActiveWindow() override { return 77; }
    void ActivateWindow(uint64_t) override {}
    void SuspendServerSaver(bool) override {}
};

TEST(CommandLine, ModesAndHostWindow)
{
    FakeDesktop desktop;
    // ParseCommandLine asks this service for the active window; it is set to null again at the end
    // so later tests see no desktop.
    platform::Services().desktop = &desktop;
    struct Case {
        std::vector<std::string> args;
        int32_t mode;
        int32_t host;
        uint64_t foreground;
    } const cases[] = {
        {{}, 1, 0, 0},
        {{"/S"}, 3, 0, 77},
        {{"/s"}, 3, 0, 77},
        {{"-s"}, 3, 0, 77},
        {{"/screensaver"}, 3, 0, 77},
        {{"/x"}, 3, 0, 77},
        {{"/c"}, 2, 0, 77},
        {{"/c:1234"}, 2, 0, 77},      // the handle must be a second argument
        {{"/C", "99"}, 2, 0, 77},
        {{"/p"}, 1, 0, 0},            // no handle: the settings dialog
        {{"/p", "1234"}, 4, 1234, 0},
        {{"/P", "0x1A00003"}, 4, 0x1A00003, 0},
        {{"/p", "$ff"}, 4, 255, 0},
        {{"/p", "0"}, 4, 0, 0},
        {{"/p", "abc"}, 4, 0, 0},
        {{"/a"}, 1, 0, 0},
        {{"/a", "abc"}, 5, 0, 0},
        {{"/a", "42"}, 5, 42, 0},
        {{"/"}, 1, 0, 0},             // nothing after the switch character
        {{""}, 1, 0, 0},
    };
    // Each case parses from scratch, e.g. {"/p", "$ff"} gives mode 4 with host 255 through "$"
    // hex. shown quotes every argument, so the empty argument of the last case still shows up in a
    // failure message.
    for (const Case& c : cases) {
        ParseCommandLine(c.args);
        std::string shown;
        for (const auto& a : c.args)
            shown += "'" + a + "' ";
        EXPECT_EQ(RunMode, c.mode) << shown;
        EXPECT_EQ(HostWindow, c.host) << shown;
        EXPECT_EQ(PreviousForegroundWindow, c.foreground) << shown;
    }
    platform::Services().desktop = nullptr;
}

TEST(CommandLine, WindowIdAndXScreenSaverWindowEmbedTheShow)
{
    struct Case {
        std::vector<std::string> args;
        const char* xscreensaverWindow;
        int32_t mode;
        uint64_t embed;
    } const cases[] = {
        {{"-window-id", "0x1e00004"}, nullptr, 3, 0x1e00004},
        {{"--window-id", "31457284"}, nullptr, 3, 31457284},
        {{"-window-id", "junk"}, nullptr, 3, 0},
        {{"-window-id"}, nullptr, 3, 0},
        {{"-root"}, "0x400001", 3, 0x400001},
        {{"/s"}, "12", 3, 12},
        {{"/s"}, "not a window", 3, 0},
        {{"/c"}, "0x400001", 2, 0},
        {{"/p", "5"}, "0x400001", 4, 0},
    };
    for (const Case& c : cases) {
        // The variable is set just before parsing and removed right after, so a nullptr case
        // parses without it and no case leaks into the next one. The /c and /p cases show that it
        // counts only in mode 3: there EmbedWindow stays 0.
        if (c.xscreensaverWindow)
            ::setenv("XSCREENSAVER_WINDOW", c.xscreensaverWindow, 1);
        ParseCommandLine(c.args);
        ::unsetenv("XSCREENSAVER_WINDOW");
        EXPECT_EQ(RunMode, c.mode) << c.args[0];
        EXPECT_EQ(EmbedWindow, c.embed) << c.args[0];
    }
}

// Asked before the command line is parsed, the display's need of X11 agrees with the mode
// it will give: the preview needs X11, a show inside another window prefers it, the rest
// draw anywhere (Wayland included).
TEST(CommandLine, X11IsNeededExactlyWhereTheModeDrawsInAnotherWindow)
{
    struct Case {
        std::vector<std::string> args;
        const char* xscreensaverWindow;
    } const cases[] = {
        {{}, nullptr},          {{"/s"}, nullptr},          {{"-root"}, nullptr},
        {{"/c"}, nullptr},      {{"/c"}, "0x400001"},       {{"/a", "5"}, nullptr},
        {{"/p", "5"}, nullptr}, {{"/p", "5"}, "0x400001"},  {{"/p"}, nullptr},
        {{"/s"}, "0x400001"},   {{"-root"}, "12"},          {{"/s"}, "not a window"},
        {{"-window-id", "0x1e00004"}, nullptr},             {{"-window-id", "junk"}, nullptr},
        {{"--window-id"}, nullptr},
    };
    for (const Case& c : cases) {
        if (c.xscreensaverWindow)
            ::setenv("XSCREENSAVER_WINDOW", c.xscreensaverWindow, 1);
        // This is called before ParseCommandLine, so it cannot use the RunMode or EmbedWindow the
        // parse sets. The expected value is then derived from those globals, e.g. {"/s"} with "not
        // a window" gives mode 3 with EmbedWindow 0, so None.
        const X11Requirement need = X11RequirementOf(c.args);
        ParseCommandLine(c.args);
        ::unsetenv("XSCREENSAVER_WINDOW");
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        const platform::X11Need expected = RunMode == 4               ? platform::X11Need::Require
                                           : RunMode == 3 && EmbedWindow ? platform::X11Need::Prefer
                                                                        : platform::X11Need::None;
        EXPECT_EQ(need.need, expected) << what;
        // A feature name is given exactly when X11 is required or preferred.
        EXPECT_EQ(need.feature.empty(), expected == platform::X11Need::None) << what;
    }
}

TEST(CommandLine, HelpAndVersionAreAnsweredWithoutAWindow)
{
    EXPECT_NE(InformationRequested({"--help"}).find("usage:"), std::string::npos);
    EXPECT_EQ(InformationRequested({"-h"}), InformationRequested({"--help"}));
    // rfind with position 0 only checks that the text begins with the name.
    EXPECT_EQ(InformationRequested({"--version"}).rfind("imagesaver ", 0), 0u);
    // /h, near-miss spellings and --help after another argument all give empty text, so they run
    // as ordinary modes.
    for (const std::vector<std::string>& other :
         {std::vector<std::string>{}, {"/s"}, {"-root"}, {"/h"}, {"--helpme"}, {"/c", "--help"}})
        EXPECT_EQ(InformationRequested(other), "");
}

TEST(ProgramPath, ABareNameIsFoundThroughPathAsTheShellFoundIt)
{
    TempFolder folder;
    const std::string link = folder.Path() + "savers/St. Ives";
    // The only entry that qualifies: an executable file. The plain file lacks execute permission
    // and the dir entry is a folder of the same name.
    folder.Write("savers/St. Ives", "#!/bin/sh\n");
    std::filesystem::permissions(link, std::filesystem::perms::owner_all);
    folder.Write("plain/St. Ives", "not executable");
    std::filesystem::create_directories(folder.Path() + "dir/St. Ives");
    const std::string savers = folder.Path() + "savers";
    const std::string plain = folder.Path() + "plain";
    const std::string dir = folder.Path() + "dir";
    struct Case {
        std::string argv0;
        std::string path;
        std::string expected;
    } const cases[] = {
        {"St. Ives", plain + ":" + dir + ":" + savers, link},  // not executable, a folder: skipped
        {"St. Ives", "/nonexistent:" + savers + "/", link},
        {"St. Ives", "/nonexistent", ""},
        {"/opt/savers/../savers/Sunset", "", "/opt/savers/Sunset"},  // a path: made normal, not looked up
        {"", savers, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramPathAsStarted(c.argv0, c.path.c_str()), c.expected) << c.argv0 << " in " << c.path;
    // Without a PATH, a bare name is not found.
    EXPECT_EQ(ProgramPathAsStarted("St. Ives", nullptr), "");

    // An empty PATH entry is the current folder.
    const std::filesystem::path before = std::filesystem::current_path();
    // The empty entry between the two colons resolves against the current folder, which is
    // switched to savers here and restored afterwards so later tests are not affected.
    std::filesystem::current_path(savers);
    EXPECT_EQ(ProgramPathAsStarted("St. Ives", ("/nonexistent::" + plain).c_str()), link);
    std::filesystem::current_path(before);
}

TEST(ModeTable, EachModeHasItsWindow)
{
    // The second argument changes the window only in mode 4, where it picks the commerce preview
    // form. Mode 5 has no window at all.
    EXPECT_STREQ(MainWindowFor(1, false)->window, "TDistributeConfigForm");
    EXPECT_STREQ(MainWindowFor(2, true)->window, "TDistributeConfigForm");
    EXPECT_STREQ(MainWindowFor(3, false)->window, "TFullscreenForm");
    EXPECT_STREQ(MainWindowFor(4, false)->window, "TPreviewForm");
    EXPECT_STREQ(MainWindowFor(4, true)->window, "TCommercePreviewForm");
    EXPECT_EQ(MainWindowFor(5, false), nullptr);
}

class EntryTest : public ::testing::Test {
protected:
    // StartEntry reads into these globals, so they are cleared first. The file written beside the
    // program name Saver is the one the entry is expected to find; its ScrName shows that it was
    // read.
    void SetUp() override
    {
        SaverSetting = TSaverSetting();
        SettingsIni = config::IniFile();
        SettingsFileName.clear();
        folder.Write("Saver.002", "[Set]\nScrName=From the file\n");
        SetProgramFileName(folder.Path() + "Saver");
    }
    void TearDown() override { SetProgramFileName(""); }

    platform::testing::TestPlatform platform;
    TempFolder folder;
};

TEST_F(EntryTest, SecondInstanceEndsBeforeReadingAnything)
{
    // Marks the lock name as held by another process, so StartEntry has to stop before reading
    // settings or calling the password service.
    platform.heldElsewhere.insert("quendalscreensaverimage");
    EXPECT_EQ(StartEntry({"/a", "5"}), EntryOutcome::AlreadyRunning);
    EXPECT_TRUE(SettingsFileName.empty());
    EXPECT_TRUE(platform.changePasswordCalls.empty());
}

TEST_F(EntryTest, SettingsAreReadInEveryMode)
{
    struct Case {
        std::vector<std::string> args;
        EntryOutcome outcome;
        std::vector<uint64_t> passwordCalls;
    } const cases[] = {
        {{"/a", "5"}, EntryOutcome::PasswordChanged, {5}},
        {{"/a", "abc"}, EntryOutcome::NoWindow, {}},
        {{"/c"}, EntryOutcome::CreateWindow, {}},
        {{"/p", "abc"}, EntryOutcome::CreateWindow, {}},
        {{"/s"}, EntryOutcome::CreateWindow, {}},
    };
    // Each case resets the settings and the platform's records, so every count below belongs to
    // that case alone. {"/a", "abc"} parses to host 0, so no password call is made.
    for (const Case& c : cases) {
        SaverSetting = TSaverSetting();
        SettingsIni = config::IniFile();
        platform.changePasswordCalls.clear();
        platform.acquired.clear();
        EXPECT_EQ(StartEntry(c.args), c.outcome) << c.args[0];
        EXPECT_EQ(SaverSetting.ScrName, "From the file") << c.args[0];
        EXPECT_EQ(platform.changePasswordCalls, c.passwordCalls) << c.args[0];
        // The instance lock is taken once in every mode listed.
        EXPECT_EQ(platform.acquired.count("quendalscreensaverimage"), 1u);
    }
}

TEST_F(EntryTest, ShowsInForeignWindowsRunBesideEachOther)
{
    // Although the lock is held elsewhere, shows in a foreign window (by -window-id, or -root with
    // XSCREENSAVER_WINDOW) still get a window and take no lock. A plain /s then reports
    // AlreadyRunning.
    platform.heldElsewhere.insert("quendalscreensaverimage");
    EXPECT_EQ(StartEntry({"-window-id", "0x400001"}), EntryOutcome::CreateWindow);
    ::setenv("XSCREENSAVER_WINDOW", "0x400001", 1);
    EXPECT_EQ(StartEntry({"-root"}), EntryOutcome::CreateWindow);
    ::unsetenv("XSCREENSAVER_WINDOW");
    EXPECT_EQ(platform.acquired.count("quendalscreensaverimage"), 0u);
    EXPECT_EQ(StartEntry({"/s"}), EntryOutcome::AlreadyRunning);
}

TEST_F(EntryTest, PasswordChangeGivesTheProvidersResult)
{
    // HostWindow is set directly, without parsing, for the password service.
    HostWindow = 9;
    platform.changePasswordResult = 3;
    EXPECT_EQ(ChangeSaverPassword(), 3);
    // With no services installed the call returns -1. The set handed back is installed again,
    // which restores the test platform for the tests after this one.
    platform::ServiceSet none = platform::InstallServices({});
    EXPECT_EQ(ChangeSaverPassword(), -1);
    platform::InstallServices(none);
}

}  // namespace
