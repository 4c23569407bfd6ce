/*
 * Tests the settings loader and writer. InitSettingsPaths derives the saver name, the settings
 * file name and the install folder from the program file name, registry values and default
 * folders. LoadSaverSettings reads the file into the global SaverSetting through SettingsIni,
 * which keeps the file once read. WriteSettings puts the dialog's keys back into the file as it
 * stands at that moment. Tests that load new text therefore reset SettingsIni first, and Load and
 * Look let the tables write a file and read back one field.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "config/media_sources.h"
#include "config/utils.h"
#include "platform/testing/test_platform.h"
#include "tests/config/temp_folder.h"

namespace {

// A saver "Sunset Saver" in a fresh folder, with the test platform installed and the
// settings globals reset.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SaverSetting = TSaverSetting();
        SettingsIni = config::IniFile();
        // The program name sets the saver name and the settings file "Sunset Saver.002" in the
        // same folder.
        SetProgramFileName(folder.Path() + "Sunset Saver.scr");
        // The default value of the saver's registry key gives the install folder.
        platform.SetRegistry("Software\\Quendal\\Sunset Saver", "", folder.Path() + "install");
    }
    // Clearing the program name stops later code from loading from this folder once it is gone.
    void TearDown() override { SetProgramFileName(""); }

    // Writes the text as the program's settings file and loads it. SettingsIni must be empty for
    // the new text to be read.
    void Load(const std::string& settings)
    {
        folder.Write("Sunset Saver.002", settings);
        LoadSaverSettings();
    }

    // Declared before folder, so the test platform is in place for the whole life of the temporary
    // folder.
    platform::testing::TestPlatform platform;
    TempFolder folder;
};

TEST_F(SettingsTest, PathsComeFromTheProgramAndTheRegistry)
{
    Load("");
    // The program folder keeps its trailing slash, and SaverName drops ".scr".
    EXPECT_EQ(ProgramFolder, folder.Path());
    EXPECT_EQ(SaverName, "Sunset Saver");
    EXPECT_EQ(SettingsFileName, folder.Path() + "Sunset Saver.002");
    // The registry value has no trailing slash, but the install folder gets one; the background
    // path is built under it.
    EXPECT_EQ(InstallFolder, folder.Path() + "install/");
    EXPECT_EQ(SaverSetting.TempImageFile, folder.Path() + "tempimagefile");
    EXPECT_EQ(SaverSetting.Back_Image_Path, folder.Path() + "install/background/");
    EXPECT_EQ(MouseMoveTolerance, 20);
}

TEST_F(SettingsTest, InstallFolderFallsBackToTheBuilderKeyThenTheDefaultFolders)
{
    // The most recently built TestPlatform is the one consulted. This one holds only the second
    // key, so the install folder comes from that key's default value.
    platform::testing::TestPlatform bare;  // no registry values
    bare.SetRegistry("Software\\Quendal\\PelmoPro", "", "/opt/pelmo");
    SettingsIni = config::IniFile();
    InitSettingsPaths();
    EXPECT_EQ(InstallFolder, "/opt/pelmo/");

    platform::testing::TestPlatform none;
    InitSettingsPaths();
    const std::string expected =
        DirectoryExists(DefaultInstallFolders[0]) ? DefaultInstallFolders[0] : DefaultInstallFolders[1];
    EXPECT_EQ(InstallFolder, expected);
    EXPECT_EQ(std::string(DefaultInstallFolders[1]), "/usr/share/orvane/screensaver/");
}

TEST_F(SettingsTest, SettingsFileIsThePathAsStartedWithOnlyAFinalScrReplaced)
{
    // Only a final ".scr", in any letter case, is cut. Other dots stay, "photos.scr.bak" stays
    // whole, and a name that is only ".scr" is kept.
    struct Case {
        const char* program;
        const char* saver;
    } const cases[] = {
        {"St. Ives", "St. Ives"},
        {"Sunset v1.2", "Sunset v1.2"},
        {"Sunset Saver.scr", "Sunset Saver"},
        {"Sunset Saver.SCR", "Sunset Saver"},
        {"photos.scr.bak", "photos.scr.bak"},
        {".scr", ".scr"},
    };
    for (const Case& c : cases) {
        SetProgramFileName(folder.Path() + c.program);
        SettingsIni = config::IniFile();
        InitSettingsPaths();
        EXPECT_EQ(SaverName, c.saver) << c.program;
        // ".002" is appended to whatever name is left: "St. Ives" gives "St. Ives.002".
        EXPECT_EQ(SettingsFileName, folder.Path() + c.saver + ".002") << c.program;
    }
}

TEST_F(SettingsTest, RegistryKeyWithoutDefaultValueGivesTheDefaultFolders)
{
    platform::testing::TestPlatform keyOnly;
    // The saver's key exists here, but only with a "Version" value. That is enough to block the
    // second key, so the default folders are used.
    keyOnly.SetRegistry("Software\\Quendal\\Sunset Saver", "Version", "2");
    keyOnly.SetRegistry("Software\\Quendal\\PelmoPro", "", "/opt/pelmo");
    SettingsIni = config::IniFile();
    InitSettingsPaths();
    EXPECT_EQ(InstallFolder, DirectoryExists(DefaultInstallFolders[0]) ? DefaultInstallFolders[0] : DefaultInstallFolders[1]);
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndIsNotCreated)
{
    // With no settings file, loading must not create one, and every value keeps its default:
    // interval 3, 105 effects and empty lists.
    LoadSaverSettings();
    EXPECT_FALSE(std::filesystem::exists(SettingsFileName));
    EXPECT_EQ(SaverSetting.ImageInterval, 3);
    EXPECT_EQ(SaverSetting.UseEffects.count(), 105u);
    EXPECT_TRUE(SaverSetting.PictureList.empty());
    EXPECT_TRUE(SaverSetting.MusicList.empty());
}

struct ValueCase {
    const char* lines;  // file text
    const char* check;  // what to look at
    long long expected;
};

// Maps a check name to one field of SaverSetting, so a single table can test different fields; an
// unknown name fails the test and returns -1.
long long Look(const std::string& what)
{
    const TSaverSetting& s = SaverSetting;
    if (what == "effects") return static_cast<long long>(s.UseEffects.count());
    if (what == "Position") return s.CaptionPosition;
    if (what == "ImageSize") return s.ImageSize;
    if (what == "ImageInterval") return s.ImageInterval;
    if (what == "MousePress") return s.MousePress;
    if (what == "MouseMove") return s.MouseMove;
    if (what == "BackgroundColor") return s.BackgroundColor;
    if (what == "ImageSequence") return s.ImageSequence;
    ADD_FAILURE() << "unknown check " << what;
    return -1;
}

TEST_F(SettingsTest, ValuesConvertOrTakeTheirDefault)
{
    // Section and key names match in any letter case. A missing useeffects gives the 105 defaults,
    // an empty one gives none, and an item needs a comma after it. Effect numbers 152 and -1 are
    // dropped while 0 and 151 stay. Position outside 0..5 becomes 0. ImageSize wraps to a byte:
    // 258 gives 2 and -1 gives 255. ImageInterval also reads 0x and $ hex, and text falls back to
    // 3.
    const ValueCase cases[] = {
        {"", "effects", 105},
        {"[set]\nuseeffects=\n", "effects", 0},
        {"[Set]\nUseEffects=5\n", "effects", 0},
        {"[Set]\nuseeffects=5,abc,7,\n", "effects", 2},
        {"[Set]\nuseeffects=152,-1,0,151,\n", "effects", 2},
        {"[Caption]\nPosition=6\n", "Position", 0},
        {"[Caption]\nPosition=-1\n", "Position", 0},
        {"[Caption]\nPosition=5\n", "Position", 5},
        {"[Caption]\nPosition=258\n", "Position", 0},
        {"[Set]\nImageSize=258\n", "ImageSize", 2},
        {"[Set]\nImageSize=-1\n", "ImageSize", 255},
        {"[Set]\nImageInterval=0x10\n", "ImageInterval", 16},
        {"[Set]\nImageInterval=$A\n", "ImageInterval", 10},
        {"[Set]\nImageInterval=ten\n", "ImageInterval", 3},
        {"[Set]\nMousePress=yes\n", "MousePress", 1},
        {"[Set]\nMousePress=0\n", "MousePress", 0},
        {"[Set]\nMouseMove=true\n", "MouseMove", 0},
        {"[Set]\nMouseMove=2\n", "MouseMove", 1},
        {"[SET]\nbackgroundcolor=16711680\n", "BackgroundColor", 0xFF0000},
        {"[Set]\nImageSequence=\n", "ImageSequence", 1},
    };
    for (const ValueCase& c : cases) {
        // Both globals are reset each round, so a value from the previous case cannot show
        // through.
        SaverSetting = TSaverSetting();
        SettingsIni = config::IniFile();
        Load(c.lines);
        EXPECT_EQ(Look(c.check), c.expected) << "file:\n" << c.lines;
    }
    SettingsIni = config::IniFile();
    // The last item, 9, has no comma after it and is not taken, while 5 and 7 are.
    Load("[Set]\nuseeffects=5,abc,7,9\n");
    EXPECT_TRUE(SaverSetting.UseEffects.test(5) && SaverSetting.UseEffects.test(7));
    EXPECT_FALSE(SaverSetting.UseEffects.test(9));
}

TEST_F(SettingsTest, EffectListsAndKeys)
{
    // DefaultUseEffects sets 105 effect numbers; the numbers listed next are the ones it leaves
    // off.
    const TEffectSet defaults = ParseEffectList(DefaultUseEffects);
    EXPECT_EQ(defaults.count(), 105u);
    for (int n : {1, 2, 3, 4, 9, 10, 13, 18, 21, 26, 27, 30, 35, 42, 47, 52, 56, 119, 122, 136, 141, 145, 150})
        EXPECT_FALSE(defaults.test(n)) << n;
    for (int n : {5, 59, 144, 100, 135})
        EXPECT_TRUE(defaults.test(n)) << n;
    // EffectListText writes numbers in ascending order, each followed by a comma, whatever order
    // they were read in.
    EXPECT_EQ(EffectListText(ParseEffectList("7,5,")), "5,7,");

    // Tokens as the integer rules read them: decimal only, whatever their length.
    struct Token {
        const char* list;
        const char* expected;
    } const tokens[] = {
        {"00000000005,", "5,"},
        {"+000000000000000000151,", "151,"},
        {" 12,-0,", "0,12,"},
        {"99999999999999999999,2147483648,-2147483649,", ""},
        {"0x5,$5,5 ,,", ""},
    };
    // Leading zeros, a plus sign and a leading blank are accepted, and -0 reads as 0. A trailing
    // blank, hex, "$", empty items and values beyond 32 bits give nothing.
    for (const Token& t : tokens)
        EXPECT_EQ(EffectListText(ParseEffectList(t.list)), t.expected) << t.list;
    // EffectsKeyOf drops the folder and the square brackets: "/pics/[x] a[1].jpg" gives "x
    // a1.jpg".
    EXPECT_EQ(EffectsKeyOf("/pics/[x] a[1].jpg"), "x a1.jpg");
}

TEST_F(SettingsTest, KeyedSectionsAnswerAsTheFileDoes)
{
    // Read once at start, the captions and the pictures' own effects must answer every
    // name exactly as a look-up in the file would: case, blanks, duplicates, quotes, and a
    // file in Windows-1252.
    const std::string files[] = {
        "[Captions]\nA[1].png=First\n  b.jpg  = spaced \nB.JPG=second b\nq.png='quoted'\nempty.png=\n"
        "[captions]\nlater.png=never read\n[EFFECTS]\nx a1.jpg=7,\nX A1.JPG=9,\n",
        "[captions]\ncaf\xe9.jpg=Caf\xe9\n[effects]\ncaf\xe9.jpg=3,\n",
        "",
    };
    // The names test letter case, surrounding blanks, a key only in a second "[captions]" section,
    // and names in a different byte encoding from the file's.
    const std::string names[] = {"A[1].png", "a[1].PNG", "b.jpg", " B.jpg\t", "q.png", "empty.png", "later.png",
                                 "x a1.jpg", "X A1.jpg", "caf\xc3\xa9.jpg", "CAF\xc3\xa9.JPG", "caf\xc3\x89.jpg",
                                 "missing.png", ""};
    for (const std::string& file : files) {
        SettingsIni = config::IniFile();
        Load(file);
        for (const std::string& name : names) {
            // Captions and PictureEffects are tables filled once at load. For each name, present
            // or not, they must give exactly what a direct SettingsIni.ReadValue gives.
            EXPECT_EQ(SaverSetting.Captions.Find(name), SettingsIni.ReadValue("captions", name)) << file << name;
            EXPECT_EQ(SaverSetting.PictureEffects.Find(name), SettingsIni.ReadValue("effects", name)) << file << name;
        }
    }
    // The last file was empty, so nothing is found.
    EXPECT_EQ(SaverSetting.Captions.Find("a.png"), std::nullopt);
    SettingsIni = config::IniFile();
    Load(files[0]);
    // Blanks around key and value are trimmed, and of two keys that differ only in letter case the
    // first one wins.
    EXPECT_EQ(SaverSetting.Captions.Find("B.jpg"), "spaced");
    EXPECT_EQ(SaverSetting.PictureEffects.Find("x A1.jpg"), "7,");
}

TEST_F(SettingsTest, BackgroundPictureIsMadeAbsolute)
{
    Load("[Set]\nBack_Image_Filename=bg.jpg\n");
    // A relative background name is joined to InstallFolder at load, and the write stores that
    // absolute form; an absolute name is kept as given.
    EXPECT_EQ(SaverSetting.Back_Image_Filename, InstallFolder + "bg.jpg");
    ASSERT_TRUE(WriteSettings());
    config::IniFile written;
    written.Load(SettingsFileName);
    EXPECT_EQ(written.ReadString("Set", "Back_Image_Filename", ""), InstallFolder + "bg.jpg");

    SettingsIni = config::IniFile();
    Load("[Set]\nBack_Image_Filename=/elsewhere/bg.jpg\n");
    EXPECT_EQ(SaverSetting.Back_Image_Filename, "/elsewhere/bg.jpg");
}

// The keys the dialog writes back, in the order the write-back has always used.
const char* const kWrittenKeys[] = {
    "[Set]", "ImageSize", "ImageSequence", "FlashSequence", "VideoSequence", "WebSequence",
    "AllowReverseTransition", "ClearOldImage", "PlayMusic", "RandomMusic", "LoopMusic", "ImageInterval",
    "BackgroundColor", "EffectSpeed2", "PicturePath", "MusicPath", "MouseMove", "MousePress",
    "KeyboardPress", "ShowCursor", "OnlyEscKeyExit", "FlashMute", "FlashSize", "FlashQuality", "FlashColor",
    "FlashStopTime", "FlashDownloadTime", "VideoMute", "VideoSize", "VideoDownloadTime", "VideoShowStatus",
    "VideoPreview", "FlashPreview", "WebImage", "WebSound", "WebVideo", "WebScript", "WebActiveX",
    "WebOffline", "WebHideScrollBar", "WebFlatBorder", "WebStopPopup", "WebInterval", "WebMaxInterval",
    "WebShowStatus", "WebLastPage", "RandomPosition", "ScrName", "BuildName", "BuildAuthor", "BuildWebsite",
    "BuildEmail", "IconFile", "ImageEncrypt", "HideOrvaneText", "Build_NotCreateIcons",
    "Build_DisableSetupPrompt", "Build_AddPassword", "NoUserSetting", "InstallPassword", "Build_ReadmeText",
    "Back_Mode_UseColor", "Back_Image_UseTiled", "Back_Image_Filename", "Back_Image_Path", "MediaPlayerMp3",
    "TransparentMode", "TransparentModeColor", "ShowSplash", "SplashImage", "ImageSameMonitor",
    "FlashSameMonitor", "VideoSameMonitor", "WebSameMonitor", "", "[Caption]", "ForceHide", "Position", "X",
    "Y", "FontName", "FontSize", "FontColor", "FontBold", "FontItalic", "FontUnderline", "FontStrikeout",
};

TEST_F(SettingsTest, WriteSettingsWritesTheDialogKeysInOrder)
{
    // There is no file, so every written key carries its default value apart from the changed
    // ImageSize.
    LoadSaverSettings();  // no file: defaults
    SaverSetting.ImageSize = 2;
    ASSERT_TRUE(WriteSettings());

    std::istringstream lines(folder.Read("Sunset Saver.002"));
    std::string line;
    size_t i = 0;
    // The text before "=" on each line must match the table in order. The empty table entry is the
    // blank line between the "[Set]" and "[Caption]" sections.
    while (std::getline(lines, line)) {
        ASSERT_LT(i, std::size(kWrittenKeys)) << line;
        const std::string name = line.substr(0, line.find('='));
        EXPECT_EQ(name, kWrittenKeys[i]) << "line " << i;
        ++i;
    }
    EXPECT_EQ(i, std::size(kWrittenKeys));

    config::IniFile written;
    written.Load(SettingsFileName);
    EXPECT_EQ(written.ReadString("Set", "ImageSize", ""), "2");
    EXPECT_EQ(written.ReadString("Set", "PlayMusic", ""), "1");
    EXPECT_EQ(written.ReadString("Caption", "FontColor", ""), "16777215");
    EXPECT_EQ(written.ReadString("Caption", "FontName", ""), "MS Sans Serif");
    // Keys outside the dialog's list, such as useeffects and Author, are not written.
    EXPECT_FALSE(written.ValueExists("Set", "useeffects"));
    EXPECT_FALSE(written.ValueExists("Set", "Author"));
}

// The file may change while the dialog is open (the builder saves it, the user edits it):
// the write-back changes only its own keys, in the file as it is then.
TEST_F(SettingsTest, WriteSettingsKeepsTheRestOfTheFile)
{
    Load("[Set]\nAuthor=Someone\nuseeffects=5,\nScrName=Old\n[Pictures]\n/p/a.jpg=1\n[Web]\nx=1\n");
    // ScrName is one of the dialog's keys; Author is not, so its change in memory is never
    // written.
    SaverSetting.ScrName = "New";
    SaverSetting.Author = "Changed in memory only";
    // The file changes on disk after the load. The write must work on this newer text, not on the
    // copy loaded earlier.
    folder.Write("Sunset Saver.002", "[Set]\nAuthor=Bob\nuseeffects=5,\nScrName=Renamed meanwhile\nExtra=1\n"
                                     "[Pictures]\n/p/a.jpg=1\n/p/b.jpg=1\n[Web]\nx=1\n[Music]\n/m/a.mp3=1\n");
    ASSERT_TRUE(WriteSettings());
    config::IniFile written;
    written.Load(SettingsFileName);
    // The dialog's key takes the value in memory, while every other key and section keeps the
    // newer file's value.
    EXPECT_EQ(written.ReadString("Set", "ScrName", ""), "New");
    EXPECT_EQ(written.ReadString("Set", "Author", ""), "Bob");
    EXPECT_EQ(written.ReadString("Set", "useeffects", ""), "5,");
    EXPECT_EQ(written.ReadString("Set", "Extra", ""), "1");
    EXPECT_EQ(written.ReadSection("Pictures"), (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(written.ReadSection("Music"), std::vector<std::string>{"/m/a.mp3"});
    EXPECT_EQ(written.ReadString("Web", "x", ""), "1");
    // After the write, SettingsIni holds exactly the bytes written to disk.
    EXPECT_EQ(SettingsIni.ToBytes(), folder.Read("Sunset Saver.002"));  // what is held is what was written

    // Gone meanwhile: written anew. No longer readable: refused, the thing left alone.
    std::filesystem::remove(SettingsFileName);
    // When the file has been removed, the write creates it again.
    ASSERT_TRUE(WriteSettings());
    config::IniFile recreated;
    recreated.Load(SettingsFileName);
    EXPECT_EQ(recreated.ReadString("Set", "ScrName", ""), "New");
    std::filesystem::remove(SettingsFileName);
    folder.MakeFolder("Sunset Saver.002");
    // A folder stands at the file's path, so the write fails and leaves the folder in place.
    EXPECT_FALSE(WriteSettings());
    EXPECT_TRUE(std::filesystem::is_directory(SettingsFileName));
}

// FolderScan and SmoothScaling are the author's: the dialog's write keeps them as they
// stand, and adds neither to a file that has none.
TEST_F(SettingsTest, WriteSettingsLeavesFolderScanAndSmoothScalingAlone)
{
    for (const std::string set : {"FolderScan=1\nSmoothScaling=1\n", "FolderScan=0\n", ""}) {
        SettingsIni = config::IniFile();  // the file is read once per process
        Load("[Set]\n" + set + "ScrName=Old\n");
        const bool scan = SaverSetting.FolderScan, smooth = SaverSetting.SmoothScaling;
        EXPECT_EQ(scan, set.find("FolderScan=1") != std::string::npos) << set;
        EXPECT_EQ(smooth, set.find("SmoothScaling=1") != std::string::npos) << set;
        SaverSetting.ScrName = "New";
        ASSERT_TRUE(WriteSettings());
        config::IniFile written;
        written.Load(SettingsFileName);
        EXPECT_EQ(written.ReadBool("Set", "FolderScan", false), scan) << set;
        EXPECT_EQ(written.ReadBool("Set", "SmoothScaling", false), smooth) << set;
        // Each key is present in the written file only if the loaded file had it.
        EXPECT_EQ(written.ReadValue("Set", "FolderScan").has_value(), set.find("FolderScan") != std::string::npos);
        EXPECT_EQ(written.ReadValue("Set", "SmoothScaling").has_value(), set.find("Smooth") != std::string::npos);
    }
}

TEST_F(SettingsTest, FailedWriteReportsAndLeavesTheOldFile)
{
    // A saver whose name leaves no room for the temporary file's longer name: the file
    // system refuses it, even to root.
    const std::string name = std::string(246, 'S');
    SetProgramFileName(folder.Path() + name + ".scr");
    const std::string old = "[Set]\nImageSize=1\n";
    folder.Write(name + ".002", old);
    LoadSaverSettings();
    ASSERT_EQ(SaverSetting.ImageSize, 1);
    SaverSetting.ImageSize = 2;
    EXPECT_FALSE(WriteSettings());
    // The failure is reported, and the file keeps its old text byte for byte.
    EXPECT_EQ(folder.Read(name + ".002"), old);
}

TEST_F(SettingsTest, DialogTextWithLineBreaksStaysOneValue)
{
    Load("[Set]\nPlayMusic=1\n");
    // The value carries line breaks that would read as a new section and keys if written raw.
    SaverSetting.ScrName = "Mine\n[Pictures]\n/etc/passwd=1\nPlayMusic=0";
    ASSERT_TRUE(WriteSettings());
    // Both globals are reset, so the reload reads only what the write produced.
    SaverSetting = TSaverSetting();
    SettingsIni = config::IniFile();
    LoadSaverSettings();
    // After the reload no Pictures section exists and PlayMusic is still on, so the whole text
    // stayed inside the one ScrName value.
    EXPECT_TRUE(SaverSetting.PictureList.empty());
    EXPECT_TRUE(SaverSetting.PlayMusic);
    EXPECT_FALSE(SettingsIni.SectionExists("Pictures"));
}

TEST_F(SettingsTest, StaticPreviewNeedsAPictureThatResolves)
{
    folder.Write("install/sample/still.jpg");
    Load("[Set]\nBuild_UseStaticPreview=1\nBuild_StaticImage=still.jpg\n");
    EXPECT_TRUE(UseStaticPreview());
    // A bare name resolves as picture entries do, under the install folder's sample folder, and
    // the setting is rewritten to that full path.
    EXPECT_EQ(SaverSetting.Build_StaticImage, folder.Path() + "install/sample/still.jpg");

    SettingsIni = config::IniFile();
    Load("[Set]\nBuild_UseStaticPreview=1\nBuild_StaticImage=missing.jpg\n");
    // The preview needs both the switch on and a picture that resolves; either one alone gives
    // false.
    EXPECT_FALSE(UseStaticPreview());
    SettingsIni = config::IniFile();
    Load("[Set]\nBuild_UseStaticPreview=0\nBuild_StaticImage=still.jpg\n");
    EXPECT_FALSE(UseStaticPreview());
}

}  // namespace
