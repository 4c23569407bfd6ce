#include "config/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>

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
