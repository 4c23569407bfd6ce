// The saver in ~/.xscreensaver's programs list: added at the end, once, taken out again,
// with every other line and entry as it was written.
#include "tools/xscreensaver_programs.h"

#include <cctype>
#include <filesystem>
#include <ostream>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace xscreensaver {
namespace {

const std::string kSaver = "/home/u/s/Holidays";

// What xscreensaver writes: resources before and after the list, a switched-off entry,
// a visual prefix and named entries.
const std::string kWritten =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "selected:\t2\n"
    "\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "-\t\t\t\txlyap -root -randomize\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics -root\t\t    \\n\\\n"
    "  \"Sunset Saver\"  \"/opt/savers/Sunset Saver\" -root    \\n\\\n"
    "\t\t\t\tzoom -root\t\t\t\t    \\n\n"
    "\n"
    "pointerHysteresis: 10\n";

// Switched-off entries get a leading '-', so each entry becomes one comparable string and a change
// of state shows up as a difference.
std::vector<std::string> Programs(const std::string& text)
{
    std::vector<std::string> programs;
    for (const ProgramEntry& e : ListedPrograms(text))
        programs.push_back((e.enabled ? "" : "-") + e.program);
    return programs;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(XscreensaverPrograms, ReadsEveryFormOfEntry)
{
    const std::vector<ProgramEntry> entries = ListedPrograms(kWritten);
    // kWritten holds five entries: plain, switched off, with a visual, named and quoted, and the
    // last one without a continuation.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].command, "maze -root");
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_EQ(entries[1].program, "xlyap");
    EXPECT_EQ(entries[2].visual, "GL");
    EXPECT_EQ(entries[2].program, "superquadrics");
    // A quoted name comes first, then the program, which keeps its space because it is quoted.
    EXPECT_EQ(entries[3].name, "Sunset Saver");
    EXPECT_EQ(entries[3].program, "/opt/savers/Sunset Saver");
    EXPECT_EQ(entries[4].program, "zoom");
    // Not a list: a comment naming it, another resource ending in the same word.
    EXPECT_TRUE(ListedPrograms("# programs: maze -root\nmyprograms: zoom\n").empty());
    // xscreensaver's own defaults name it with a star.
    EXPECT_EQ(Programs("*programs: \\\n  maze -root \\n\\\n- GL: gears -root \\n\n"),
              (std::vector<std::string>{"maze", "-gears"}));
}

struct Case {
    const char* what;
    std::string text;
    bool roundTrip;  // taking the saver out again gives the text back byte for byte
};

// GoogleTest calls this to print a parameter, so failures show the case's description instead of
// its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class AddAndRemove : public ::testing::TestWithParam<Case> {};

TEST_P(AddAndRemove, AddsOnceAtTheEndKeepingTheRest)
{
    const Case& c = GetParam();
    const std::vector<std::string> before = Programs(c.text);
    // The last argument is the defaults text. When it is empty, a missing list is started with no
    // entries.
    const std::string added = WithSaver(c.text, "Holidays", kSaver, "");

    std::vector<std::string> expected = before;
    expected.push_back(kSaver);
    EXPECT_EQ(Programs(added), expected) << added;
    const std::vector<ProgramEntry> entries = ListedPrograms(added);
    EXPECT_EQ(entries.back().name, "Holidays");
    EXPECT_EQ(entries.back().command, kSaver + " -root");
    // A second add finds the saver already listed and returns the text unchanged.
    EXPECT_EQ(WithSaver(added, "Holidays", kSaver, ""), added) << "added twice";

    // Every line outside the list stays.
    for (const std::string& line : Lines(c.text)) {
        // Lines with a backslash or the word programs can belong to the list, which is rewritten,
        // so only the other lines must stay byte for byte.
        if (line.find('\\') == std::string::npos && line.find("programs") == std::string::npos) {
            EXPECT_NE(added.find(line + "\n"), std::string::npos) << line;
        }
    }

    const std::string removed = WithoutSaver(added, kSaver);
    EXPECT_EQ(Programs(removed), before) << removed;
    // Cases without a list, or with a one-line list, are written out in the list format on adding.
    // For those, only the entries are compared after removal.
    if (c.roundTrip) {
        EXPECT_EQ(removed, c.text);
    }
    // Removing from a text without the saver changes nothing.
    EXPECT_EQ(WithoutSaver(removed, kSaver), removed);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AddAndRemove,
    ::testing::Values(
        Case{"empty", "", false},
        Case{"no list", "timeout:\t0:10:00\nmode:\t\tone\n", false},
        Case{"written by xscreensaver", kWritten, true},
        Case{"list last, no line break at the end", "mode: random\nprograms: \\\n  maze -root \\n\\\n  zoom -root \\n", true},
        Case{"list in one line", "programs: maze -root\nlock: False\n", false},
        Case{"empty list", "programs:\nlock: False\n", false},
        Case{"entries sharing lines", "programs: maze -root \\n zoom -root \\n\\\n  \"X\" xeyes \\n\n", true},
        Case{"an entry over two lines", "programs: \\\n  maze -root \\\n   -grid-size 4 \\n\\\n  zoom \\n\nx: 1\n", true}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // Test names may hold only letters, digits and underscores, so "no list" becomes
        // "no_list".
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(XscreensaverPrograms, AnEntryOfTheSaverAlreadyThereStaysAsTheUserLeftIt)
{
    // Switched off, with a visual, quoted: the user's own entry is not doubled nor switched on.
    const std::string off = "programs: \\\n  maze -root \\n\\\n- GL: \"Hols\" '/home/u/s/Holidays' -root \\n\n";
    // The user's entry is recognised by its program path through the '-', the visual, the name and
    // the quotes. The text comes back unchanged.
    EXPECT_EQ(WithSaver(off, "Holidays", kSaver, ""), off);
    // Taken out, wherever it stands and however often it is there.
    const std::string twice = "programs: \\\n  /home/u/s/Holidays \\n\\\n  maze \\n\\\n- /home/u/s/Holidays -root \\n\n";
    // Both copies go, the plain one and the switched-off one with -root. The continuation of the
    // line before the last remaining entry is dropped.
    EXPECT_EQ(WithoutSaver(twice, kSaver), "programs: \\\n  maze \\n\n");
    // Another saver whose path begins like ours is another saver.
    const std::string other = "programs: /home/u/s/Holidays2 -root \\n\n";
    // A path is matched whole, so "Holidays2" is not matched by "Holidays".
    EXPECT_EQ(WithoutSaver(other, kSaver), other);
    EXPECT_EQ(Programs(WithSaver(other, "Holidays", kSaver, "")),
              (std::vector<std::string>{"/home/u/s/Holidays2", kSaver}));
}

TEST(XscreensaverPrograms, APathWithSpacesIsQuotedAndFoundAgain)
{
    const std::string saver = "/home/u/My Savers/Summer 2024";
    const std::string added = WithSaver(kWritten, "Summer 2024", saver, "");
    // The name is quoted as always, and the path is quoted because it holds spaces.
    EXPECT_NE(added.find("\"Summer 2024\"  \"/home/u/My Savers/Summer 2024\" -root"), std::string::npos) << added;
    EXPECT_EQ(ListedPrograms(added).back().program, saver);
    EXPECT_EQ(WithSaver(added, "Summer 2024", saver, ""), added);
    // Removal restores the file xscreensaver wrote, byte for byte.
    EXPECT_EQ(WithoutSaver(added, saver), kWritten);
}

TEST(XscreensaverPrograms, ANewListStartsFromXscreensaversDefaults)
{
    const std::string defaults = "*programs:\t\\\n\t\tmaze -root \\n\\\n-\tGL: gears -root \\n\\\n\t\tzoom -root \\n\n";
    // Without a list in the file, the defaults' entries are copied under a plain "programs:" after
    // a blank line, and the saver is added at the end. Its path has no space, so it stays
    // unquoted.
    const std::string made = WithSaver("# mine\n", "Holidays", kSaver, defaults);
    EXPECT_EQ(made,
              "# mine\n\nprograms:\t\\\n"
              "\t\tmaze -root\t\\n\\\n"
              "-\t\tGL: gears -root\t\\n\\\n"
              "\t\tzoom -root\t\\n\\\n"
              "\t\t\"Holidays\"  /home/u/s/Holidays -root\t\\n\n");
    EXPECT_EQ(Programs(made), (std::vector<std::string>{"maze", "-gears", "zoom", kSaver}));
    // A file already ending in a blank line gets no second one before the new list.
    EXPECT_EQ(WithSaver("a: 1\n\n", "Holidays", kSaver, "").find("\n\n\n"), std::string::npos);
}

TEST(XscreensaverPrograms, RefusesWhatTheListCannotHold)
{
    // A name with parentheses and a path with spaces are accepted.
    EXPECT_EQ(EntryRefusal("Holidays", kSaver), "");
    EXPECT_EQ(EntryRefusal("St. Ives (2)", "/home/u/My Savers/St. Ives (2)"), "");
    // The list refuses a double quote in the name, a backslash-n in the name, a $ in the path and
    // a relative path.
    EXPECT_NE(EntryRefusal("Say \"hi\"", kSaver), "");
    EXPECT_NE(EntryRefusal("a\\nb", kSaver), "");
    EXPECT_NE(EntryRefusal("Holidays", "/home/u/$HOME/Holidays"), "");
    EXPECT_NE(EntryRefusal("Holidays", "s/Holidays"), "");
}

class UserFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name carries the process id, and anything left from an earlier run is removed
        // first.
        dir = fs::temp_directory_path() / ("xscreensaver-programs-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    fs::path dir;
};

TEST_F(UserFile, IsMadeWhenMissingAndKeptOtherwise)
{
    const fs::path file = dir / ".xscreensaver", defaults = dir / "XScreenSaver";
    // The fourth argument asks for the saver to be taken out. With no file there, nothing is
    // listed and no file is made.
    EXPECT_EQ(Register(file, "Holidays", kSaver, true, defaults), Change::NotListed);
    EXPECT_FALSE(fs::exists(file)) << "taking out made a file";

    // The new file's list starts from the defaults file, so maze comes before the saver.
    Write(defaults, "*programs: \\\n  maze -root \\n\n");
    EXPECT_EQ(Register(file, "Holidays", kSaver, false, defaults), Change::Added);
    EXPECT_EQ(Programs(Read(file)), (std::vector<std::string>{"maze", kSaver}));
    EXPECT_EQ(Register(file, "Holidays", kSaver, false, defaults), Change::AlreadyListed);

    // The user's file keeps its permissions; a link to it stays a link.
    Write(dir / "real", kWritten);
    // Mode 0600 on the link's target, checked again after the write.
    fs::permissions(dir / "real", fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(file);
    fs::create_symlink(dir / "real", file);
    EXPECT_EQ(Register(file, "Holidays", kSaver, false, defaults), Change::Added);
    EXPECT_TRUE(fs::is_symlink(file));
    // Masking with perms::all compares only the permission bits.
    EXPECT_EQ(fs::status(dir / "real").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The five entries of kWritten plus the saver make 6.
    EXPECT_EQ(Programs(Read(dir / "real")).size(), 6u);
    EXPECT_EQ(Register(file, "Holidays", kSaver, true, defaults), Change::Removed);
    EXPECT_EQ(Read(dir / "real"), kWritten);
    // No temporary file with this suffix may remain in the folder after the writes.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".imagesaver-new"), std::string::npos) << "left behind";
}

}  // namespace
}  // namespace xscreensaver
