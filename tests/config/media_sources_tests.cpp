#include "config/media_sources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "config/settings.h"
#include "config/utils.h"
#include "platform/testing/test_platform.h"
#include "tests/config/temp_folder.h"

namespace {

// root/ plays C:\ : pictures, a sample folder of the install and the program's folder.
class MediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = folder.Path();
        InstallFolder = root + "install/";
        ProgramFolder = root + "program/";
        for (const char* f : {"a.jpg", "My=Pics/a.jpg", "install/sample/sunset.jpg", "program/sunset.jpg",
                              "program/only.jpg", "pics/b.JPG", "pics/a.jpg", "pics/c.gif", "pics/d.png",
                              "pics/e.bmp", "pics/sub/f.jpg"})
            folder.Write(f);
        SaverSetting = TSaverSetting();
    }

    std::vector<std::string> LoadList(const std::string& section, const std::string& lines, bool pictures)
    {
        config::IniFile ini;
        ini.LoadFromBytes("[" + section + "]\n" + lines);
        std::vector<std::string> list{"stale"};
        LoadMediaList(ini, section, list, pictures);
        return list;
    }

    platform::testing::TestPlatform platform;
    TempFolder folder;
    std::string root;
};

TEST_F(MediaTest, EntriesResolveByTheirForm)
{
    struct Case {
        std::string entry;
        bool usable;
        std::string stored;
    } const cases[] = {
        {"{}pics/", true, "{}pics/"},
        {"{}pics", false, "{}pics"},                     // a folder without "/" is no file
        {"{}nothing/", false, "{}nothing/"},
        {"(Favorites) {}pics/", true, "{}pics/"},
        {"sunset.jpg", true, "{}install/sample/sunset.jpg"},  // sample folder before the program's
        {"/elsewhere/sunset.jpg", true, "{}install/sample/sunset.jpg"},
        {"only.jpg", true, "{}program/only.jpg"},
        {"missing.jpg", false, "missing.jpg"},
        {"{}a.jpg", true, "{}a.jpg"},
        {"(File) {}a.jpg", true, "{}a.jpg"},
        {"(URL) {}a.jpg", true, "{}a.jpg"},
        {"(File) {}missing.jpg", false, "{}missing.jpg"},
        {"(Resource) {}a.jpg", true, "(Resource) {}a.jpg"},
        {"(Resource) {}missing.jpg", false, "(Resource) {}missing.jpg"},
        {"(External) {}a.jpg", true, "(External) {}a.jpg"},
        {" (File) {}a.jpg", false, " (File) {}a.jpg"},   // prefixes only at the very start
        {"(file) {}a.jpg", false, "(file) {}a.jpg"},     // and in their case
        {"http://example.org/x.jpg", true, "http://example.org/x.jpg"},
        {"(URL) http://example.org/x.mp3", true, "http://example.org/x.mp3"},
        {"(File) ftp://host/a", true, "(File) ftp://host/a"},
        {"{}My**Pics/a.jpg", true, "{}My=Pics/a.jpg"},
        {"", false, ""},
    };
    auto expand = [&](std::string s) {
        for (size_t p; (p = s.find("{}")) != std::string::npos;)
            s.replace(p, 2, root);
        return s;
    };
    for (const Case& c : cases) {
        std::string entry = expand(c.entry);
        EXPECT_EQ(ResolveMediaEntry(entry), c.usable) << c.entry;
        EXPECT_EQ(entry, expand(c.stored)) << c.entry;
    }
}

TEST_F(MediaTest, PictureFoldersGiveJpegThenGifThenBmpInNameOrder)
{
    const auto list = LoadList("Pictures", root + "pics/=1\n", true);
    EXPECT_EQ(list, (std::vector<std::string>{root + "pics/a.jpg", root + "pics/b.JPG", root + "pics/c.gif",
                                              root + "pics/e.bmp"}));
    // The music list keeps a folder as it is.
    EXPECT_EQ(LoadList("Music", root + "pics/=1\n", false), std::vector<std::string>{root + "pics/"});
}

TEST_F(MediaTest, FlagsAndDuplicates)
{
    const std::string a = root + "pics/a.jpg";
    struct Case {
        std::string lines;
        std::vector<std::string> expected;
    } const cases[] = {
        {a + "=0\n", {}},
        {a + "=\n", {a}},
        {a + "=yes\n", {a}},
        {a + "=1\n" + a + "=1\n", {a, a}},                        // listed twice, shown twice
        {root + "PICS/../pics/A.JPG=0\n", {}},
        {a + "=1\n" + root + "pics/=1\n",                          // before its folder: once
         {a, root + "pics/b.JPG", root + "pics/c.gif", root + "pics/e.bmp"}},
        {root + "pics/=1\n" + a + "=1\n",                          // after its folder: again
         {a, root + "pics/b.JPG", root + "pics/c.gif", root + "pics/e.bmp", a}},
        {"; comment\n\n" + root + "missing.jpg=1\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadList("Pictures", c.lines, true), c.expected) << c.lines;
}

TEST_F(MediaTest, LongListsAreReadWhole)
{
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += root + "a.jpg=1\n";
    EXPECT_EQ(LoadList("Pictures", lines, true).size(), 2000u);
}

TEST_F(MediaTest, ShuffledListIsAPermutation)
{
    std::vector<std::string> list;
    for (int i = 0; i < 50; ++i)
        list.push_back("p" + std::to_string(i % 40));  // with duplicates
    std::vector<std::string> shuffled = list;
    platform.SetTime(777);
    ShuffleList(shuffled);
    EXPECT_NE(shuffled, list);
    std::vector<std::string> a = list, b = shuffled;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

TEST_F(MediaTest, IntelligentRandomShufflesThePictureListOnce)
{
    SetProgramFileName(root + "Saver.scr");
    std::string text = "[Set]\nImageSequence=2\n[Pictures]\n";
    for (const char* f : {"pics/a.jpg", "pics/c.gif", "a.jpg", "pics/e.bmp", "pics/b.JPG"})
        text += root + f + "=1\n";
    folder.Write("Saver.002", text);
    SettingsIni = config::IniFile();
    platform.SetTime(4242);
    LoadSaverSettings();
    SetProgramFileName("");
    std::vector<std::string> got = SaverSetting.PictureList;
    ASSERT_EQ(got.size(), 5u);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{root + "a.jpg", root + "pics/a.jpg", root + "pics/b.JPG",
                                             root + "pics/c.gif", root + "pics/e.bmp"}));
}

TEST_F(MediaTest, BackgroundMusicStartsOnlyWithMusicToPlay)
{
    std::vector<std::vector<std::string>> lists;
    bool random = false, loop = false;
    SetMusicStarter([&](const std::vector<std::string>& list, bool r, bool l) {
        lists.push_back(list);
        random = r;
        loop = l;
    });
    StartBackgroundMusic();  // empty list
    SaverSetting.MusicList = {"/m/a.mp3", "/m/"};
    SaverSetting.PlayMusic = false;
    StartBackgroundMusic();
    EXPECT_TRUE(lists.empty());

    SaverSetting.PlayMusic = true;
    SaverSetting.RandomMusic = true;
    SaverSetting.LoopMusic = false;
    StartBackgroundMusic();
    SetMusicStarter(nullptr);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], SaverSetting.MusicList);
    EXPECT_TRUE(random);
    EXPECT_FALSE(loop);
    StartBackgroundMusic();  // no starter registered: nothing happens
}

}  // namespace
