// Runs `imagesaver-tool settings` as an author would and compares its JSON with what the
// settings file says the saver reads: defaults only, and every key set.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

#include "tests/config/temp_folder.h"

namespace {

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tests/config/data/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size())
        text.replace(p, from.size(), to);
    return text;
}

class ToolSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        saver = folder.MakeFolder("saver");
        install = folder.MakeFolder("install");
        registry = folder.Write("registry.ini", "[Software\\Quendal\\Sunset Saver]\n@=" +
                                                    install.substr(0, install.size() - 1) + "\n");
    }

    // What `imagesaver-tool settings target` writes where redirect sends it.
    std::string Capture(const std::string& target, const char* redirect, int* status = nullptr)
    {
        const std::string command = "IMAGESAVER_REGISTRY='" + registry + "' '" + TEST_BINARY_DIR +
                                    "/imagesaver-tool' settings '" + target + "' " + redirect;
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
            out.append(buf, n);
        const int rc = pipe ? pclose(pipe) : -1;
        if (status)
            *status = rc;
        return out;
    }

    // The tool's standard output with the test folders written as {folder} and {install}.
    std::string Run(const std::string& target, int* status = nullptr)
    {
        const std::string out = Capture(target, "2>/dev/null", status);
        return ReplaceAll(ReplaceAll(out, saver, "{folder}"), install, "{install}");
    }

    TempFolder folder;
    std::string saver, install, registry;
};

TEST_F(ToolSettings, DefaultsOnly)
{
    folder.Write("saver/Sunset Saver.002", "");
    int status = 0;
    EXPECT_EQ(Run(saver + "Sunset Saver.scr", &status), ReadFixture("defaults.json"));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The settings file itself names the saver just as well.
    EXPECT_EQ(Run(saver + "Sunset Saver.002"), ReadFixture("defaults.json"));
}

TEST_F(ToolSettings, EveryKeySet)
{
    for (const char* f : {"saver/a.jpg", "saver/pics/a.jpg", "saver/pics/b.JPG", "saver/pics/c.gif",
                          "saver/pics/d.png", "saver/off.jpg", "saver/song.mp3", "install/sample/s.jpg"})
        folder.Write(f);
    folder.MakeFolder("saver/music");
    folder.Write("saver/Sunset Saver.002", ReplaceAll(ReadFixture("every_key.002"), "{folder}", saver));
    EXPECT_EQ(Run(saver + "Sunset Saver.002"), ReadFixture("every_key.json"));
}

// An author whose show is emptier than meant reads why on stderr.
TEST_F(ToolSettings, SaysWhichEntriesGiveNothing)
{
    folder.MakeFolder("saver/empty");
    folder.Write("saver/notes.xyz");
    folder.Write("saver/Sunset Saver.002", "[Pictures]\n" + saver + "gone.jpg=1\n" + saver + "empty/=1\n" +
                                               saver + "notes.xyz=1\n");
    const std::string file = saver + "Sunset Saver.002";
    std::string err = Capture(file, "2>&1 >/dev/null");
    for (const std::string& line : {"[Pictures] " + saver + "gone.jpg: no such file",
                                    "[Pictures] " + saver + "empty/: no .jpg, .gif or .bmp file",
                                    "[Pictures] " + saver + "notes.xyz: unknown extension"})
        EXPECT_NE(err.find("imagesaver-tool settings: " + line), std::string::npos) << err;
    // notes.xyz stays listed, so the show is not empty; without it, it would be.
    EXPECT_EQ(err.find("nothing to show"), std::string::npos) << err;
    folder.Write("saver/Sunset Saver.002", "[Pictures]\n" + saver + "gone.jpg=1\n");
    err = Capture(file, "2>&1 >/dev/null");
    EXPECT_NE(err.find("the picture list is empty"), std::string::npos) << err;
}

TEST_F(ToolSettings, WrongUsageFails)
{
    int status = 0;
    FILE* pipe = popen((std::string("'") + TEST_BINARY_DIR + "/imagesaver-tool' settings 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
