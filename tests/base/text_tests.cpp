#include <gtest/gtest.h>

#include "base/ascii.h"
#include "base/file_extension.h"

namespace {

TEST(Ascii, OnlyTheTwentySixLettersFold)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } const cases[] = {
        {"Set", "sET", true},
        {"Caption", "caption", true},
        {"ab", "abc", false},
        {"[", "{", false},              // 0x5B and 0x7B differ only in the case bit
        {"@", "`", false},              // so do 0x40 and 0x60
        {"\xC3\x89", "\xC3\xA9", false},  // É and é: UTF-8 stays as it is
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(LowerAscii("MiXeD \xC3\x89[Z]"), "mixed \xC3\x89[z]");
    EXPECT_EQ(UpperAscii("mixed \xC3\xA9{z}"), "MIXED \xC3\xA9{Z}");
}

TEST(FileExtension, FromTheLastDotOfTheNameOn)
{
    struct Case {
        const char* path;
        const char* ext;
    } const cases[] = {
        {"/p/a.b.JPG", ".JPG"}, {"photo.jpeg", ".jpeg"}, {"/p.d/picture", ""}, {"notes.", "."},
        {"/music/.mp3", ".mp3"}, {"/pics/", ""},         {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
}

}  // namespace
