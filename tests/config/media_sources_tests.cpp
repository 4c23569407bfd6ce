/*
 * Tests how picture and music list entries are resolved, loaded and shuffled. ResolveMediaEntry
 * checks one entry and rewrites it in place. LoadMediaList reads an IniFile section into a string
 * list, expands folders by the chosen folder mode, and can append dropped entries with a reason.
 * ShuffleList reorders a list with the shared platform random generator. The fixture builds a
 * temporary tree, points the InstallFolder and ProgramFolder globals into it, and resets the
 * global SaverSetting. Some tests go through LoadSaverSettings, which reads the ".002" file named
 * after the program file into SaverSetting.
 */
#include "config/media_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "config/settings.h"
#include "config/utils.h"
#include "platform/random.h"
#include "platform/testing/test_platform.h"
#include "tests/config/temp_folder.h"

namespace {

// root/ plays C:\ : pictures, a sample folder of the install and the program's folder.
class MediaTest : public ::testing::Test {
protected:
    // The files are written before each test, so the resolution cases find sunset.jpg both under
    // install/sample and under program/, and the folder cases find mixed extensions and letter
    // case under pics/.
    void SetUp() override
    {
        root = folder.Path();
        // Bare file names are looked up under InstallFolder's sample folder and then under
        // ProgramFolder, as the sunset.jpg and only.jpg cases show.
        InstallFolder = root + "install/";
        ProgramFolder = root + "program/";
        // "My=Pics" holds the "=" that separates key from value in the file; the "{}My**Pics" case
        // shows an entry spelling it "**" and resolution restoring it.
        for (const char* f : {"a.jpg", "My=Pics/a.jpg", "install/sample/sunset.jpg", "program/sunset.jpg",
                              "program/only.jpg", "pics/b.JPG", "pics/a.jpg", "pics/c.gif", "pics/d.png",
                              "pics/e.bmp", "pics/sub/f.jpg"})
            folder.Write(f);
        // SaverSetting is global, so resetting it keeps one test's loaded lists out of the next.
        SaverSetting = TSaverSetting();
    }

    // Wraps the lines in a section header and returns what LoadMediaList left. The list starts as
    // {"stale"}, so a result that still holds it shows the loader appended instead of replacing.
    // pictures chooses folder expansion (true) or keeping folder entries as written (false).
    std::vector<std::string> LoadList(const std::string& section, const std::string& lines, bool pictures)
    {
        config::IniFile ini;
        ini.LoadFromBytes("[" + section + "]\n" + lines);
        std::vector<std::string> list{"stale"};
        LoadMediaList(ini, section, list, pictures);
        return list;
    }

    // Members are built in declaration order, so the test platform exists before the temporary
    // folder is made and outlives it.
    platform::testing::TestPlatform platform;
    TempFolder folder;
    std::string root;
};

TEST_F(MediaTest, EntriesResolveByTheirForm)
{
    // usable is what ResolveMediaEntry returns; stored is the entry string after the call, since
    // the call rewrites it in place.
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
    // Replaces every "{}" with the temporary root so the table can hold fixed paths; with a root
    // of /tmp/x/, "{}pics/" becomes "/tmp/x/pics/".
    auto expand = [&](std::string s) {
        for (size_t p; (p = s.find("{}")) != std::string::npos;)
            s.replace(p, 2, root);
        return s;
    };
    for (const Case& c : cases) {
        std::string entry = expand(c.entry);
        // Both sides are expanded, so the stored column shows which prefixes are stripped
        // (Favorites, File, URL) and which stay (Resource, External). It also shows that an entry
        // that does not resolve is left as written.
        EXPECT_EQ(ResolveMediaEntry(entry), c.usable) << c.entry;
        EXPECT_EQ(entry, expand(c.stored)) << c.entry;
    }
}

// Picture mode keeps only .jpg (any letter case), .gif and .bmp files directly inside the folder.
// d.png and sub/f.jpg are left out, and the kept files come in name order: a, b, c, e.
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
    // In each case the value after "=" is the on/off flag: 0 drops the entry, while an empty value
    // or "yes" keeps it.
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
    // The cases show that a file listed before its folder is not repeated by that folder, a file
    // listed after it appears again, and comment and blank lines add nothing.
    for (const Case& c : cases)
        EXPECT_EQ(LoadList("Pictures", c.lines, true), c.expected) << c.lines;
}

// A photo tree: mixed case, formats beyond jpg/gif/bmp, files of no picture format, links
// inside the tree (to a file, to a parent folder) and links out of it.
TEST_F(MediaTest, FolderScanTakesTheWholeTreeOnceAndStaysInside)
{
    namespace fs = std::filesystem;
    for (const char* f : {"tree/B.JPG", "tree/a.png", "tree/notes.txt", "tree/noext", "tree/Sub/d.Gif",
                          "tree/sub/C.tif", "tree/sub/deeper/e.JPEG", "outside/o.jpg", "outside/far/p.jpg"})
        folder.Write(f);
    const std::string tree = root + "tree/";
    // Each link tests one rule: a loop back to the top is not followed again, a folder or file
    // outside the tree is left out, a second name for a found file adds nothing, a broken link is
    // skipped, and shown.png counts by its own name although it points at a text file.
    fs::create_directory_symlink(tree, tree + "sub/loop");            // back to the top
    fs::create_directory_symlink(root + "outside", tree + "away");     // out of the tree
    fs::create_symlink(root + "outside/o.jpg", tree + "out.jpg");      // a file out of the tree
    fs::create_symlink(tree + "B.JPG", tree + "alias.jpg");            // the same file again
    fs::create_symlink(tree + "Sub/d.Gif", tree + "Sub/one.gif");      // a file listed only through links
    fs::create_symlink(tree + "notes.txt", tree + "shown.png");        // a link gives the name's format
    fs::create_symlink(tree + "missing.jpg", tree + "broken.jpg");
    const std::string lines = tree + "=1\n";
    // With FolderScan the whole tree is read with more formats (png, tif, JPEG). Here the order
    // ignores letter case: a.png comes before B.JPG, and sub/C.tif before Sub/d.Gif.
    const std::vector<std::string> scanned = {tree + "a.png",       tree + "B.JPG",  tree + "shown.png",
                                              tree + "sub/C.tif",   tree + "Sub/d.Gif",
                                              tree + "sub/deeper/e.JPEG"};
    struct Case {
        const char* set;
        std::vector<std::string> expected;
    } const cases[] = {
        {"FolderScan=1", scanned},
        // The folder's own jpg, gif and bmp files only, links or not.
        {"FolderScan=0", {tree + "alias.jpg", tree + "B.JPG", tree + "out.jpg"}},
        {"", {tree + "alias.jpg", tree + "B.JPG", tree + "out.jpg"}},
    };
    for (const Case& c : cases) {
        // LoadSaverSettings finds its file through the program name. It is set for the load and
        // cleared afterwards, so later code sees no program file.
        SetProgramFileName(root + "Saver.scr");
        // ImageSequence=0 keeps the loaded order, so the list can be compared as it is. The file
        // for root/Saver.scr is root/Saver.002.
        folder.Write("Saver.002", std::string("[Set]\nImageSequence=0\n") + c.set + "\n[Pictures]\n" + lines);
        // SettingsIni keeps the file once it has been read; emptying it makes the next load read
        // the text just written.
        SettingsIni = config::IniFile();
        LoadSaverSettings();
        SetProgramFileName("");
        EXPECT_EQ(SaverSetting.PictureList, c.expected) << c.set;
    }
    // A folder listed twice, or inside another listed one, adds nothing new.
    config::IniFile ini;
    // B.JPG comes first, then its tree, then a folder inside the tree. The tree adds every picture
    // but B.JPG, and sub/ is dropped because the tree already covered it.
    ini.LoadFromBytes("[Pictures]\n" + tree + "B.JPG=1\n" + tree + "=1\n" + tree + "sub/=1\n");
    std::vector<std::string> list;
    std::vector<DroppedEntry> dropped;
    LoadMediaList(ini, "Pictures", list, FolderEntries::PictureTree, &dropped);
    std::vector<std::string> expected = {tree + "B.JPG", tree + "a.png", tree + "shown.png", tree + "sub/C.tif",
                                         tree + "Sub/d.Gif", tree + "sub/deeper/e.JPEG"};
    EXPECT_EQ(list, expected);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].entry, tree + "sub/");
}

// One folder named many ways (other spellings, a link, a folder inside one read already)
// is read once, in either folder mode: a file of 200 spellings once cost 200 walks of the
// tree and listed each picture 200 times.
TEST_F(MediaTest, AFolderIsReadOnceHoweverItIsSpelled)
{
    namespace fs = std::filesystem;
    for (const char* f : {"tree/a.jpg", "tree/b.png", "tree/sub/c.jpg", "tree/sub/deeper/d.gif"})
        folder.Write(f);
    const std::string tree = root + "tree/";
    fs::create_directory_symlink(tree, root + "link");
    // Six spellings reach one folder: a doubled slash, ".", "..", a link, and a link with "..".
    // Repeated "./" then fills the list to 200 entries.
    std::vector<std::string> spellings = {tree, root + "tree//", root + "tree/./", root + "tree/sub/../",
                                          root + "link/", root + "./link/sub/../"};
    for (std::string dots = "./"; spellings.size() < 200; dots += "./")
        spellings.push_back(tree + dots);
    std::string lines;
    for (const std::string& s : spellings)
        lines += s + "=1\n";
    config::IniFile ini;
    ini.LoadFromBytes("[Pictures]\n" + lines);
    struct Case {
        FolderEntries mode;
        std::vector<std::string> expected;
    } const cases[] = {
        {FolderEntries::PictureTree, {tree + "a.jpg", tree + "b.png", tree + "sub/c.jpg", tree + "sub/deeper/d.gif"}},
        {FolderEntries::Pictures, {tree + "a.jpg"}},
    };
    // PictureTree gives the whole tree and Pictures gives only the folder's own jpg, gif and bmp
    // files. In both modes only the first spelling is read, and each of the other 199 is dropped
    // in file order.
    for (const Case& c : cases) {
        std::vector<std::string> list;
        std::vector<DroppedEntry> dropped;
        LoadMediaList(ini, "Pictures", list, c.mode, &dropped);
        EXPECT_EQ(list, c.expected);
        ASSERT_EQ(dropped.size(), spellings.size() - 1);
        for (size_t i = 0; i < dropped.size(); ++i) {
            EXPECT_EQ(dropped[i].entry, spellings[i + 1]);
            // rfind(text, 0) == 0 checks only that the reason starts with the text, so more detail
            // may follow it.
            EXPECT_EQ(dropped[i].reason.rfind("the same folder as an earlier entry", 0), 0u) << dropped[i].reason;
        }
    }

    // A folder before the tree that holds it, spelled otherwise: its pictures come first,
    // and the tree adds only the others.
    ini.LoadFromBytes("[Pictures]\n" + root + "tree/./sub/=1\n" + root + "link/=1\n" + root + "tree/sub/deeper/=1\n");
    std::vector<std::string> list;
    std::vector<DroppedEntry> dropped;
    // Pictures keep the spelling of the entry that found them. sub/'s files stay under
    // tree/./sub/, the tree adds the rest under link/, and tree/sub/deeper/ is dropped because
    // sub/ already took it.
    LoadMediaList(ini, "Pictures", list, FolderEntries::PictureTree, &dropped);
    EXPECT_EQ(list, (std::vector<std::string>{root + "tree/./sub/c.jpg", root + "tree/./sub/deeper/d.gif",
                                              root + "link/a.jpg", root + "link/b.png"}));
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].entry, root + "tree/sub/deeper/");

    // Single pictures stay as the author listed them, twice if listed twice.
    ini.LoadFromBytes("[Pictures]\n" + tree + "a.jpg=1\n" + root + "link/a.jpg=1\n" + tree + "a.jpg=1\n");
    // list still holds the previous result, and the expected value shows it is replaced. This call
    // passes no dropped vector.
    LoadMediaList(ini, "Pictures", list, FolderEntries::PictureTree);
    // Single files are not merged the way folders are: the same picture reached through a link, or
    // listed twice, is kept each time.
    EXPECT_EQ(list, (std::vector<std::string>{tree + "a.jpg", root + "link/a.jpg", tree + "a.jpg"}));
}

TEST_F(MediaTest, DroppedEntriesSayWhy)
{
    folder.Write("notes.xyz");
    folder.MakeFolder("empty");
    const std::string lines = root + "missing.jpg=1\n" + root + "nothing/=1\n" + root + "a.jpg=0\n" +
                              root + "notes.xyz=1\n" + root + "empty/=1\n" + root + "pics/=1\n";
    config::IniFile ini;
    ini.LoadFromBytes("[Pictures]\n" + lines + "[Music]\n" + lines);
    std::vector<std::string> list;
    std::vector<DroppedEntry> dropped;
    LoadMediaList(ini, "Pictures", list, FolderEntries::Pictures, &dropped);
    // dropped collects from both calls in order. In Kept mode the Music list keeps folders and
    // unknown extensions, so only the missing, unknown-folder and switched-off entries are
    // reported for it.
    LoadMediaList(ini, "Music", list, FolderEntries::Kept, &dropped);
    const std::pair<std::string, std::string> expected[] = {
        {"Pictures missing.jpg", "no such file"},
        {"Pictures nothing/", "no such folder"},
        {"Pictures a.jpg", "switched off"},
        {"Pictures notes.xyz", "unknown extension"},
        {"Pictures empty/", "no .jpg, .gif or .bmp file"},
        {"Music missing.jpg", "no such file"},
        {"Music nothing/", "no such folder"},
        {"Music a.jpg", "switched off"},
    };
    ASSERT_EQ(dropped.size(), std::size(expected));
    for (size_t i = 0; i < dropped.size(); ++i) {
        // entry holds the full path; cutting root's length leaves the relative part the table
        // names.
        EXPECT_EQ(dropped[i].section + " " + dropped[i].entry.substr(root.size()), expected[i].first);
        EXPECT_EQ(dropped[i].reason.rfind(expected[i].second, 0), 0u) << dropped[i].reason;
    }
}

TEST_F(MediaTest, LongListsAreReadWhole)
{
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += root + "a.jpg=1\n";
    // All 2000 identical lines must come back, so the reader neither stops early nor merges
    // duplicates.
    EXPECT_EQ(LoadList("Pictures", lines, true).size(), 2000u);
}

// The order a seed gives was fixed by erasing each pick from the list: the fast shuffle
// must give the very same order for every seed and size.
TEST_F(MediaTest, ShuffleKeepsTheOrderOfPickAndErase)
{
    // Sizes include 0 and 1 and values around powers of two, each tried with three seeds.
    for (const uint32_t seed : {1u, 777u, 0xDEADBEEFu}) {
        for (const int n : {0, 1, 2, 3, 7, 64, 1000, 4097}) {
            std::vector<std::string> list;
            for (int i = 0; i < n; ++i)
                list.push_back(std::to_string(i));
            std::vector<std::string> expected, rest = list;
            platform::Random reference(seed);
            // This is the reference order. Draw Next(size) from a generator with the same seed,
            // take that element and erase it. For three entries, draws of 2, 0, 0 give "2", "0",
            // "1".
            while (!rest.empty()) {
                const auto index = static_cast<size_t>(reference.Next(static_cast<int32_t>(rest.size())));
                expected.push_back(rest[index]);
                rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(index));
            }
            // Pin starts the shared generator that ShuffleList draws from at the seed; Unpin
            // releases it so later code gets unpinned draws.
            platform::Rng().Pin(seed);
            ShuffleList(list);
            platform::Rng().Unpin();
            EXPECT_EQ(list, expected) << "seed " << seed << ", " << n << " entries";
        }
    }
}

TEST_F(MediaTest, ShuffledListIsAPermutation)
{
    std::vector<std::string> list;
    for (int i = 0; i < 50; ++i)
        list.push_back("p" + std::to_string(i % 40));  // with duplicates
    std::vector<std::string> shuffled = list;
    // A fixed platform time keeps the result repeatable, so the check that the order changed gives
    // the same answer each run.
    platform.SetTime(777);
    ShuffleList(shuffled);
    EXPECT_NE(shuffled, list);
    // Sorted copies must be equal: no entry lost or added, and duplicates kept with their counts.
    std::vector<std::string> a = list, b = shuffled;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

TEST_F(MediaTest, IntelligentRandomShufflesThePictureListOnce)
{
    SetProgramFileName(root + "Saver.scr");
    // ImageSequence=2 makes the load shuffle the picture list. Only membership is checked, because
    // the order depends on the draw.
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

}  // namespace
