// Runs `imagesaver-tool new` as a user would on a small photo tree, then reads the saver
// back with `imagesaver-tool settings`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include "tests/config/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out, err;
};

Result Tool(const std::string& arguments)
{
    TempFolder errors;
    const std::string errFile = errors.Path() + "err";
    const std::string command = "'" + std::string(TEST_BINARY_DIR) + "/imagesaver-tool' " + arguments + " 2>'" + errFile + "'";
    FILE* pipe = popen(command.c_str(), "r");
    Result r{-1, {}, {}};
    char buf[4096];
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        r.out.append(buf, n);
    if (pipe)
        r.status = WEXITSTATUS(pclose(pipe));
    r.err = errors.Read("err");
    return r;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

class ToolNew : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"photos/2023/Beach.JPG", "photos/2023/beach.webp.txt", "photos/b.png",
                              "photos/A/c.jpeg", "more/d.gif", "music/Side B/02.ogg", "music/01.MP3",
                              "music/cover.jpg"})
            folder.Write(f);
        root = folder.Path();
        savers = root + "savers/";
    }
    TempFolder folder;
    std::string root, savers;
};

TEST_F(ToolNew, MakesASaverTheSettingsCommandReads)
{
    const std::string args = "new " + Quoted(savers) + " --name 'My Photos' --pictures " + Quoted(root + "photos") +
                             " --pictures " + Quoted(root + "more/") + " --music " + Quoted(root + "music");
    Result made = Tool(args);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string link = savers + "My Photos";
    EXPECT_EQ(made.out, link + "\n");
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path(TEST_BINARY_DIR) / "imagesaver");

    const Result shown = Tool("settings " + Quoted(link));
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The pictures of both trees, shuffled once (ImageSequence=2).
    const size_t list = shown.out.find("\"PictureList\": [");
    ASSERT_NE(list, std::string::npos) << shown.out;
    const std::string pictures = shown.out.substr(list, shown.out.find('\n', list) - list);
    for (const char* file : {"more/d.gif", "photos/2023/Beach.JPG", "photos/A/c.jpeg", "photos/b.png"})
        EXPECT_NE(pictures.find("\"" + root + file + "\""), std::string::npos) << file << "\n" << pictures;
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '"'), 2 + 4 * 2) << pictures;
    for (const std::string& line : {
             "\"MusicList\": [\"" + root + "music/01.MP3\", \"" + root + "music/Side B/02.ogg\"]",
             std::string("\"FolderScan\": true"), std::string("\"SmoothScaling\": true"),
             std::string("\"BlurFill\": true"),
             std::string("\"CaptionForceHide\": true"), std::string("\"CaptionPosition\": 0"),
             std::string("\"PlayMusic\": true"), std::string("\"ScrName\": \"My Photos\""),
             std::string("\"UseEffects\": [5, 6, 22, 23, 84, 85, 118, 128, 129, 132, 133]")})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\n" << shown.out;

    // Made again over its own link: the saver is replaced; --no-fill leaves the fill off.
    EXPECT_EQ(Tool(args + " --no-fill").status, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(Tool("settings " + Quoted(link)).out.find("\"BlurFill\": false"), std::string::npos);
}

TEST_F(ToolNew, RefusesWhatItCannotDo)
{
    const std::string photos = " --pictures " + Quoted(root + "photos");
    folder.Write("savers/Taken", "not ours");
    struct Case {
        std::string args;
        int status;
        std::string message;
    } const cases[] = {
        {"", 2, "no folder for the saver"},
        {Quoted(savers) + photos, 2, "--name"},
        {Quoted(savers) + " --name a/b" + photos, 2, "--name"},
        {Quoted(savers) + " --name \"$(printf 'a\\nb')\"" + photos, 2, "--name"},  // would add a line
        {Quoted(savers) + " --name X", 2, "at least one --pictures folder"},
        {Quoted(savers) + " --name X --colour red" + photos, 2, "unexpected argument"},
        {Quoted(savers) + " --name X --pictures " + Quoted(root + "none"), 1, "no folder " + root + "none"},
        {Quoted(savers) + " --name X --music " + Quoted(root + "none") + photos, 1, "no folder"},
        {Quoted(savers) + " --name X --program " + Quoted(root + "photos/b.png") + photos, 1, "no program"},
        {Quoted(savers) + " --name Taken" + photos, 1, savers + "Taken exists and is not a link"},
    };
    for (const Case& c : cases) {
        const Result r = Tool("new " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("imagesaver-tool new: " + c.message, 0), 0u) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(folder.Read("savers/Taken"), "not ours");
    EXPECT_FALSE(fs::exists(savers + "Taken.002"));
}

}  // namespace
