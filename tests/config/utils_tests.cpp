/*
 * Checks the string and file helpers from config/utils.h against fixed tables: case-insensitive
 * search, removing characters, splitting file names, wildcard matching, listing a folder and the
 * display name of a path. Every table row prints its inputs when it fails, and the listing tests
 * build their files in a TempFolder.
 */
#include "config/utils.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/config/temp_folder.h"

namespace {

TEST(Utils, PosNoCase)
{
    struct Case {
        const char* needle;
        const char* text;
        int32_t expected;
    } const cases[] = {
        {"ABC", "xabcabc", 2}, {"abc", "", 0},     {"", "abc", 0},      {"zz", "abc", 0},
        {"\xC3\x89", "\xC3\xA9", 0},  // É and é: only A..Z fold
        {"\xC3\xA9", "x\xC3\xA9", 2}, {"SAVER", "Sunset saver", 8},
    };
    // Positions are 1-based and 0 means not found, including for an empty needle or empty text.
    // Positions count bytes: "SAVER" in "Sunset saver" is at 8, and a two-byte character after "x"
    // is at 2.
    for (const Case& c : cases)
        EXPECT_EQ(PosNoCase(c.needle, c.text), c.expected) << c.needle << " in " << c.text;
}

TEST(Utils, FileNameRules)
{
    EXPECT_EQ(RemoveChars("[a]b[c].jpg", "[]"), "abc.jpg");
    EXPECT_EQ(RemoveChars("AaA", "a"), "AA");
    struct Case {
        const char* path;
        const char* expected;
    } const cases[] = {
        {"/windows/Sunset Saver.scr", "Sunset Saver"},
        {"a.b.jpg", "a.b"},
        {"x.jpg.jpg", "x"},
        {"/dir.x/photo", "photo"},
        {"readme", "readme"},
        {"/pics/", ""},
    };
    // A dot in a folder name does not count, and a path ending in '/' gives an empty name.
    // "a.b.jpg" keeps "a.b", while "x.jpg.jpg" gives "x".
    for (const Case& c : cases)
        EXPECT_EQ(FileNameWithoutExt(c.path), c.expected) << c.path;
    EXPECT_EQ(ExtractFileName("/a/b.c"), "b.c");
    EXPECT_EQ(ExtractFilePath("/a/b.c"), "/a/");
}

TEST(Utils, Wildcards)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } const cases[] = {
        {"b.JPG", "*.jpg", true}, {"a.jpg", "*.jpg", true},   {".jpg", "*.jpg", true},
        {"a.jpeg", "*.jpg", false}, {"a.jpg.png", "*.jpg", false}, {"ab", "a?", true},
        {"a", "a?", false},       {"anything", "*", true},    {"", "*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", false},
    };
    // Matching ignores case, and '?' needs exactly one character. The long row of a's against a
    // pattern ending in 'c' has many ways to place its stars and none that match.
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(Utils, ListFilesFindsFilesOnly)
{
    TempFolder folder;
    for (const char* f : {"a.jpg", "B.JPG", ".hidden.jpg", "c.gif", "sub/d.jpg", "noext"})
        folder.Write(f);
    // A folder whose name matches *.jpg; it must not be listed as a file.
    folder.MakeFolder("folder.jpg");

    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // without starts with a stale entry, and the expected result shows ListFiles replaces the
    // vector's contents rather than adding to them.
    std::vector<std::string> with, without{"stale"};
    ListFiles(folder.Path(), "*.jpg", with, true);
    std::string noSlash = folder.Path();
    noSlash.pop_back();
    // The last argument decides whether names keep their extension. This call also passes the
    // folder without its final slash and an upper-case pattern.
    ListFiles(noSlash, "*.JPG", without, false);
    // Hidden files are listed, sub/d.jpg in a subfolder is not, and c.gif does not match.
    EXPECT_EQ(sorted(with), (std::vector<std::string>{".hidden.jpg", "B.JPG", "a.jpg"}));
    EXPECT_EQ(sorted(without), (std::vector<std::string>{".hidden", "B", "a"}));

    std::vector<std::string> all;
    ListFiles(folder.Path(), "*", all, false);
    EXPECT_EQ(sorted(all), (std::vector<std::string>{".hidden", "B", "a", "c", "noext"}));
    // A folder that does not exist gives an empty list, again replacing what the vector held.
    ListFiles(folder.Path() + "absent/", "*", all, true);
    EXPECT_TRUE(all.empty());
}

TEST(Utils, DisplayNameIsTheFileName)
{
    TempFolder folder;
    const std::string file = folder.Write("SUNSET~1.SCR");
    // The name comes back exactly as written, short form and case included; a path that does not
    // exist comes back whole.
    EXPECT_EQ(GetDisplayName(file), "SUNSET~1.SCR");
    EXPECT_EQ(GetDisplayName(folder.Path() + "absent.scr"), folder.Path() + "absent.scr");
}

}  // namespace
