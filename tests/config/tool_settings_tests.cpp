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

    // The tool's standard output with the test folders written as {folder} and {install}.
    std::string Run(const std::string& target, int* status = nullptr)
    {
        const std::string command = "IMAGESAVER_REGISTRY='" + registry + "' '" + TEST_BINARY_DIR +
                                    "/imagesaver-tool' settings '" + target + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
            out.append(buf, n);
        const int rc = pipe ? pclose(pipe) : -1;
        if (status)
            *status = rc;
        return ReplaceAll(ReplaceAll(out, saver, "{folder}"), install, "{install}");
    }

    TempFolder folder;
    std::string saver, install, registry;
};

TEST_F(ToolSettings, DefaultsOnly)
{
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

TEST_F(ToolSettings, WrongUsageFails)
{
    int status = 0;
    FILE* pipe = popen((std::string("'") + TEST_BINARY_DIR + "/imagesaver-tool' settings 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
