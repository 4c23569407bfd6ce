#include "config/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>

#include "platform/linux/linux_services.h"
#include "tests/config/temp_folder.h"

using config::IniFile;

namespace {

IniFile FromText(const std::string& text)
{
    IniFile ini;
    ini.LoadFromBytes(text);
    return ini;
}

const char* const kProfile =
    "; a comment=not a key\n"
    "orphan=before any section\n"
    "[Set]\n"
    "  ImageInterval = 7  \n"
    "imageinterval=8\n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Mixed=\"x'\n"
    "Empty=\n"
    "Eq=a=b\n"
    "no equals sign here\n"
    "=no key\n"
    "[ caption ]\n"
    "FontName=Arial\n"
    "[set]\n"
    "Late=never read\n"
    "ImageInterval=9\n";

struct LookupCase {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(IniFile, ReadsWithProfileSemantics)
{
    const IniFile ini = FromText(kProfile);
    const LookupCase cases[] = {
        {"Set", "ImageInterval", "7"},   // trimmed; the first of two keys wins
        {"SET", "IMAGEINTERVAL", "7"},   // names compared without regard to case
        {"Set", "Quoted", "  spaced  "}, // matching quotes removed, inside kept
        {"Set", "Single", "x"},
        {"Set", "Mixed", "\"x'"},        // quotes that do not match stay
        {"Set", "Empty", ""},
        {"Set", "Eq", "a=b"},            // the first "=" splits
        {"Set", "Late", std::nullopt},   // a repeated section is never read
        {"Set", "no equals sign here", std::nullopt},
        {"Set", "; a comment", std::nullopt},
        {"Caption", "FontName", "Arial"},
        {"Set", "orphan", std::nullopt},
        {"Nothing", "x", std::nullopt},
    };
    for (const LookupCase& c : cases)
        EXPECT_EQ(ini.ReadValue(c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(ini.ReadSection("set"), (std::vector<std::string>{"ImageInterval", "imageinterval", "Quoted",
                                                                 "Single", "Mixed", "Empty", "Eq"}));
}

TEST(IniFile, IntegersFollowTheProfileRules)
{
    struct Case {
        const char* value;
        int32_t expected;  // the default is 42
    } const cases[] = {
        {"12", 12},           {"-5", -5},          {"+3", 3},
        {"0x1F", 31},         {"0X1f", 31},        {"$ff", 255},
        {"0x", 42},           {"$", 42},           {"12abc", 42},
        {"", 42},             {"true", 42},        {"yes", 42},
        {"2147483647", 2147483647}, {"2147483648", 42}, {"-2147483648", INT32_MIN},
        {"0xFFFFFFFF", -1},   {"$100000000", 42},  {"1.5", 42},
        {"99999999999999999999", 42},
    };
    for (const Case& c : cases) {
        const IniFile ini = FromText(std::string("[s]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("s", "k", 42), c.expected) << "value '" << c.value << "'";
    }
    const IniFile booleans = FromText("[s]\nzero=0\ntwo=2\nyes=yes\ntrue=true\n");
    EXPECT_FALSE(booleans.ReadBool("s", "zero", true));
    EXPECT_TRUE(booleans.ReadBool("s", "two", false));
    EXPECT_FALSE(booleans.ReadBool("s", "yes", false));
    EXPECT_TRUE(booleans.ReadBool("s", "true", true));
}

// Sections of any size: every key is seen and no value is cut short.
TEST(IniFile, ReadsEveryKeyAndWholeValues)
{
    std::string text = "[Pictures]\n";
    for (int i = 0; i < 3000; ++i)
        text += "/a/rather/long/folder/name/for/pictures/picture" + std::to_string(i) + ".jpg=1\n";
    const std::string longValue(10000, 'v');
    text += "[Set]\nScrName=" + longValue + "\n";
    const IniFile ini = FromText(text);
    const auto keys = ini.ReadSection("Pictures");
    ASSERT_EQ(keys.size(), 3000u);
    EXPECT_EQ(keys.back(), "/a/rather/long/folder/name/for/pictures/picture2999.jpg");
    EXPECT_EQ(ini.ReadString("Set", "ScrName", ""), longValue);
}

TEST(IniFile, WriteKeepsWhatItDoesNotKnow)
{
    IniFile ini = FromText(
        "; builder comment\r\n"
        "[Set]\r\n"
        "imagesize=1\r\n"
        "Unknown=keep\r\n"
        "\r\n"
        "[Flash]\r\n"
        "stuff\r\n");
    ini.WriteInteger("SET", "ImageSize", 2);
    ini.WriteString("Set", "NewKey", "new");
    ini.WriteString("Caption", "X", "10");
    EXPECT_EQ(ini.ToBytes(),
              "; builder comment\r\n"
              "[Set]\r\n"
              "imagesize=2\r\n"
              "Unknown=keep\r\n"
              "NewKey=new\r\n"
              "\r\n"
              "[Flash]\r\n"
              "stuff\r\n"
              "\r\n"
              "[Caption]\r\n"
              "X=10\r\n");
}

// Where written lines land, and what stays as it stood around them.
TEST(IniFile, WritesLandInTheirSectionAndLeaveOtherLinesAsTheyStand)
{
    struct Write {
        const char* section;
        const char* key;
        const char* value;
    };
    struct Case {
        const char* before;
        std::vector<Write> writes;
        const char* after;
        std::vector<std::string> setKeys;  // ReadSection("Set") after the writes
    } const cases[] = {
        // The last line has no break: the new line gets one, and so does the file.
        {"[Set]\nA=1", {{"Set", "B", "2"}}, "[Set]\nA=1\nB=2\n", {"A", "B"}},
        {"[Set]", {{"Set", "B", "2"}}, "[Set]\nB=2\n", {"B"}},
        {"[Set]\r\nA=1\r", {{"Set", "B", "2"}}, "[Set]\r\nA=1\r\nB=2\r\n", {"A", "B"}},
        {"[Set]\nA=1", {{"set", "a", "3"}}, "[Set]\nA=3\n", {"A"}},
        // Blank lines (of blanks too) before the next section stay before it; mixed line
        // breaks of untouched lines stay.
        {"[Set]\r\nA=1\r\n \t\r\n\n[X]\nk=v\n", {{"Set", "B", "2"}, {"Set", "C", "3"}, {"Set", "A", "0"}},
         "[Set]\r\nA=0\r\nB=2\r\nC=3\r\n \t\r\n\n[X]\nk=v\n", {"A", "B", "C"}},
        // Keys of a repeated section are never read, so a write goes to the first one.
        {"[Set]\nA=1\n[Other]\n[SET]\nB=1\n", {{"Set", "B", "2"}}, "[Set]\nA=1\nB=2\n[Other]\n[SET]\nB=1\n",
         {"A", "B"}},
        // New sections go to the end, set apart by a blank line; keys written later to the
        // last section of the file still go into it, before the new sections.
        {"[Set]\nA=1\n", {{"New", "x", "1"}, {"Set", "B", "2"}, {"Newer", "y", "2"}, {"New", "z", "3"}},
         "[Set]\nA=1\nB=2\n\n[New]\nx=1\nz=3\n\n[Newer]\ny=2\n", {"A", "B"}},
        {"", {{"Set", "A", "1"}, {"Set", "A", "2"}}, "[Set]\nA=2\n", {"A"}},
        {"\n", {{"Set", "A", "1"}}, "\n[Set]\nA=1\n", {"A"}},
        // Quotes and blanks around a value are the line's own: a rewrite replaces them.
        {"[Set]\n  A = \"1\"  \nB=2", {{"Set", "A", "x"}}, "[Set]\nA=x\nB=2\n", {"A", "B"}},
    };
    for (const Case& c : cases) {
        IniFile ini = FromText(c.before);
        for (const Write& w : c.writes)
            ASSERT_TRUE(ini.WriteString(w.section, w.key, w.value));
        EXPECT_EQ(ini.ToBytes(), c.after) << "file:\n" << c.before;
        EXPECT_EQ(ini.ReadSection("Set"), c.setKeys) << "file:\n" << c.before;
        for (const Write& w : c.writes)
            EXPECT_EQ(ini.ReadValue(w.section, w.key), FromText(c.after).ReadValue(w.section, w.key)) << w.key;
    }
}

// Files of many lines that are not keys (blank lines, comments, repeated sections) parse
// whole; what comes after them is read and written back in place.
TEST(IniFile, LongRunsOfLinesThatAreNotKeys)
{
    const size_t lines = 2'000'000;
    std::string text(lines, '\n');
    for (const char* run : {";\n", "[Set]\n"}) {
        for (size_t i = 0; i < lines / 4; ++i)
            text += run;
    }
    text += "ImageInterval=7\n";
    IniFile ini = FromText(text);
    EXPECT_EQ(ini.ReadInteger("Set", "ImageInterval", 3), 3);  // in a repeated section
    ini.WriteInteger("Set", "ImageInterval", 9);
    EXPECT_EQ(ini.ReadInteger("Set", "ImageInterval", 3), 9);
    const std::string written = ini.ToBytes();
    EXPECT_EQ(written.size(), text.size() + std::string("ImageInterval=9\n").size());
    EXPECT_EQ(written.compare(lines + lines / 4 * 2, 22, "[Set]\nImageInterval=9\n"), 0);
}

TEST(IniFile, UntouchedFilesComeBackByteForByte)
{
    const std::string texts[] = {
        "[a]\nk=v",                          // no final line break
        "\xEF\xBB\xBF[a]\nk=\xC3\xA9\n",     // UTF-8 with a byte-order mark
        "[a]\r\nk=\xE9\x80\x81\x8D\r\n",     // Windows-1252, undefined bytes included
        "",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(FromText(text).ToBytes(), text);
}

TEST(IniFile, Windows1252IsReadAsTextAndWrittenBackAsWindows1252)
{
    IniFile ini = FromText("[Set]\nScrName=Caf\xE9 \x80\n");
    EXPECT_EQ(ini.FileEncoding(), IniFile::Encoding::Windows1252);
    EXPECT_EQ(ini.ReadString("Set", "ScrName", ""), "Caf\xC3\xA9 \xE2\x82\xAC");  // "Café €"
    ini.WriteString("Set", "BuildName", "\xC3\xBC\xE2\x98\x83");                   // "ü☃"
    EXPECT_EQ(ini.ToBytes(), "[Set]\nScrName=Caf\xE9 \x80\nBuildName=\xFC?\n");

    // Names are looked up and listed as text as well.
    const IniFile names = FromText("[Caf\xE9]\nK\xE9=1\nK?=2\n");
    EXPECT_EQ(names.ReadValue("Caf\xC3\xA9", "K\xC3\xA9"), "1");
    EXPECT_EQ(names.ReadValue("Caf\xC3\xA9", "K\xE2\x98\x83"), std::nullopt);  // "K☃" is no "K?"
    EXPECT_EQ(names.ReadSection("CAF\xC3\xA9"), (std::vector<std::string>{"K\xC3\xA9", "K?"}));

    IniFile utf8 = FromText("[Set]\nScrName=Caf\xC3\xA9\n");
    EXPECT_EQ(utf8.FileEncoding(), IniFile::Encoding::Utf8);
    utf8.WriteString("Set", "BuildName", "\xE2\x98\x83");
    EXPECT_EQ(utf8.ToBytes(), "[Set]\nScrName=Caf\xC3\xA9\nBuildName=\xE2\x98\x83\n");
}

TEST(IniFile, ValuesWithLineBreaksCannotAddKeysOrSections)
{
    IniFile ini = FromText("[Set]\nPlayMusic=1\n");
    ini.WriteString("Set", "ScrName", "Mine\r\n[Evil]\nPlayMusic=0\rX=1");
    EXPECT_FALSE(ini.WriteString("Set", "[Evil", "1"));
    EXPECT_FALSE(ini.WriteString("Set", "a=b", "1"));
    EXPECT_FALSE(ini.WriteString("Set", "", "1"));

    const IniFile reread = FromText(ini.ToBytes());
    EXPECT_FALSE(reread.SectionExists("Evil"));
    EXPECT_EQ(reread.ReadSection("Set"), (std::vector<std::string>{"PlayMusic", "ScrName"}));
    EXPECT_EQ(reread.ReadString("Set", "PlayMusic", ""), "1");
    EXPECT_EQ(reread.ReadString("Set", "ScrName", ""), "Mine  [Evil] PlayMusic=0 X=1");
}

TEST(IniFile, FlushReplacesTheFileWholeOrNotAtAll)
{
    TempFolder folder;
    const std::string file = folder.Write("Saver.002", "[Set]\nImageSize=1\n");
    IniFile ini;
    ASSERT_TRUE(ini.Load(file));
    ini.WriteInteger("Set", "ImageSize", 2);

    // A link planted where a temporary file might go is neither followed nor replaced.
    const std::string victim = folder.Write("victim", "keep");
    std::filesystem::create_symlink(victim, folder.Path() + ".Saver.002.tmp");
    EXPECT_TRUE(ini.Flush());
    EXPECT_EQ(folder.Read("Saver.002"), "[Set]\nImageSize=2\n");
    EXPECT_EQ(folder.Read("victim"), "keep");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3);  // no temporary left

    // The temporary file cannot be made (its name is too long for the file system, which
    // holds even for root): the write fails and the old file stays.
    const std::string longName = std::string(246, 'L') + ".002";
    IniFile tooLong;
    ASSERT_TRUE(tooLong.Load(folder.Write(longName, "[Set]\nImageSize=1\n")));
    tooLong.WriteInteger("Set", "ImageSize", 2);
    EXPECT_FALSE(tooLong.Flush());
    EXPECT_EQ(folder.Read(longName), "[Set]\nImageSize=1\n");

    // A settings "file" that cannot be read is not replaced by the little we know.
    folder.MakeFolder("Folder.002");
    IniFile unreadable;
    EXPECT_FALSE(unreadable.Load(folder.Path() + "Folder.002"));
    unreadable.WriteString("Set", "ImageSize", "2");
    EXPECT_FALSE(unreadable.Flush());
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "Folder.002"));

    IniFile nowhere;
    nowhere.Load(folder.Path() + "no/such/folder/x.002");
    nowhere.WriteString("a", "b", "c");
    EXPECT_FALSE(nowhere.Flush());
}

// Write permission on the folder would let a new file be renamed over any file in it: a
// file the user may not write stays as it is, and one the user may write keeps its mode,
// owner and group. Cases with another owner or user need root to set them up.
TEST(IniFile, FlushKeepsToTheFilesPermissionsAndOwner)
{
    platform::linux_impl::PosixFileOwnership ownership;
    platform::ServiceSet services = platform::Services();
    services.files = &ownership;
    const platform::ServiceSet previous = platform::InstallServices(services);

    const bool root = ::geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;  // -1: the test's user
        gid_t group;  // -1: the test's group
        uid_t writer; // -1: the test's user
        bool saved;
    } const cases[] = {
        {"read-only own file", 0444, uid_t(-1), gid_t(-1), uid_t(-1), false},
        {"another user's file", 0644, 0, 0, kNobody, false},
        {"own file of another group", 0604, uid_t(-1), kNobody, uid_t(-1), true},
        {"another user's file open to all", 0666, 0, 0, kNobody, true},  // written in place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!root && (c.owner != uid_t(-1) || c.group != gid_t(-1) || c.writer != uid_t(-1)))
            continue;
        TempFolder folder;
        ::chmod(folder.Path().c_str(), 0777);
        const std::string file = folder.Write("s.002", "[Set]\nA=1\n");
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);

        IniFile ini;
        ASSERT_TRUE(ini.Load(file));
        ini.WriteString("Set", "A", "2");
        const bool asOther = c.writer != uid_t(-1);
        if (asOther) {
            ASSERT_EQ(::seteuid(c.writer), 0);
        }
        errno = 0;
        const bool saved = ini.Flush();
        const int error = errno;
        if (asOther) {
            ASSERT_EQ(::seteuid(0), 0);
        }

        EXPECT_EQ(saved, c.saved);
        if (!c.saved) {
            EXPECT_EQ(error, EACCES);
        }
        EXPECT_EQ(folder.Read("s.002"), c.saved ? "[Set]\nA=2\n" : "[Set]\nA=1\n");
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);  // no temporary left
    }
    platform::InstallServices(previous);
}

TEST(IniFile, MissingFileReadsEmptyAndIsNotCreated)
{
    TempFolder folder;
    IniFile ini;
    EXPECT_FALSE(ini.Load(folder.Path() + "absent.002"));
    EXPECT_FALSE(ini.SectionExists("Set"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "absent.002"));
}

// Random bytes, line-heavy and binary, must parse and round-trip without trouble.
TEST(IniFile, SurvivesArbitraryBytes)
{
    std::mt19937 gen(12345);
    const std::string alphabet = std::string("[]=;\"' \t\r\n\xC3\xA9\x80\xFF") + '\0' + "abcSETset";
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int len = static_cast<int>(gen() % 400);
        for (int i = 0; i < len; ++i)
            bytes += (round % 2) ? static_cast<char>(gen()) : alphabet[gen() % alphabet.size()];
        IniFile ini = FromText(bytes);
        ini.ReadSection("set");
        ini.ReadInteger("set", "set", 0);
        ini.WriteString("set", "abc", "x");
        const IniFile again = FromText(ini.ToBytes());
        EXPECT_EQ(again.ReadString("set", "abc", ""), "x");
    }
}

}  // namespace
