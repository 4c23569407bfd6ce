#include "app/entry.h"

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/main_windows.h"
#include "config/run_mode.h"
#include "config/settings.h"
#include "config/utils.h"
#include "platform/testing/test_platform.h"
#include "tests/config/temp_folder.h"

namespace {

TEST(CommandLine, ModesAndHostWindow)
{
    ForegroundWindow().get = [] { return uint64_t{77}; };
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
    for (const Case& c : cases) {
        ParseCommandLine(c.args);
        std::string shown;
        for (const auto& a : c.args)
            shown += "'" + a + "' ";
        EXPECT_EQ(RunMode, c.mode) << shown;
        EXPECT_EQ(HostWindow, c.host) << shown;
        EXPECT_EQ(PreviousForegroundWindow, c.foreground) << shown;
    }
    ForegroundWindow().get = nullptr;
}

TEST(ModeTable, EachModeHasItsWindow)
{
    EXPECT_STREQ(MainWindowFor(1, false)->window, "TDistributeConfigForm");
    EXPECT_STREQ(MainWindowFor(2, true)->window, "TDistributeConfigForm");
    EXPECT_STREQ(MainWindowFor(3, false)->window, "TFullscreenForm");
    EXPECT_STREQ(MainWindowFor(4, false)->window, "TPreviewForm");
    EXPECT_STREQ(MainWindowFor(4, true)->window, "TCommercePreviewForm");
    EXPECT_EQ(MainWindowFor(5, false), nullptr);
}

class EntryTest : public ::testing::Test {
protected:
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
    for (const Case& c : cases) {
        SaverSetting = TSaverSetting();
        SettingsIni = config::IniFile();
        platform.changePasswordCalls.clear();
        platform.acquired.clear();
        EXPECT_EQ(StartEntry(c.args), c.outcome) << c.args[0];
        EXPECT_EQ(SaverSetting.ScrName, "From the file") << c.args[0];
        EXPECT_EQ(platform.changePasswordCalls, c.passwordCalls) << c.args[0];
        EXPECT_EQ(platform.acquired.count("quendalscreensaverimage"), 1u);
    }
}

TEST_F(EntryTest, PasswordChangeGivesTheProvidersResult)
{
    HostWindow = 9;
    platform.changePasswordResult = 3;
    EXPECT_EQ(ChangeSaverPassword(), 3);
    platform::ServiceSet none = platform::InstallServices({});
    EXPECT_EQ(ChangeSaverPassword(), -1);
    platform::InstallServices(none);
}

}  // namespace
