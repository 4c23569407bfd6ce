// How every imagesaver-tool command ends: 0 when done (help included), 1 when the work
// failed, 2 for a command line it cannot take; every error names the command first.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/config/temp_folder.h"

namespace {

// The status stays -1 when the tool did not exit normally.
struct Result {
    int status = -1;
    std::string out, err;
};

// The tool runs inside the folder, so relative file names in the arguments resolve there. Standard
// error goes to a file, kept apart from the captured standard output.
Result RunTool(const std::string& arguments, const TempFolder& folder)
{
    const std::string errFile = folder.Path() + "stderr.txt";
    const std::string command = "cd '" + folder.Path() + "' && '" + TEST_BINARY_DIR + "/imagesaver-tool' " +
                                arguments + " 2>'" + errFile + "'";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    char buf[4096];
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        r.out.append(buf, n);
    const int rc = pipe ? pclose(pipe) : -1;
    // An exit by signal is not a normal exit and is recorded as -1 rather than a code.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.err = folder.Read("stderr.txt");
    return r;
}

TEST(ToolExit, CodesAndMessagesOfEveryCommand)
{
    TempFolder folder;
    // A settings file whose picture list names bad.png, which is not a picture.
    folder.Write("Saver.002", "[Set]\nImageSize=1\n[Pictures]\nbad.png=1\n");
    folder.MakeFolder("Folder.002");
    folder.Write("bad.png", "not a picture");
    // A binary PGM of 8 × 4 pixels needs 32 bytes after its header. Fitted into a 4×4 box it
    // halves to 4 × 2, while a 100×100 box leaves it at 8 × 4.
    folder.Write("wide.pgm", "P5 8 4 255\n" + std::string(32, '\x80'));
    // Both string defaults are empty: an empty string is found at position 0 of any text, so an
    // unset check always passes.
    struct Case {
        const char* arguments;
        int status;
        const char* errStart;  // what standard error starts with; nullptr: it is empty
        const char* errHolds = "";
        const char* outStart = "";
    } const cases[] = {
        {"settings Saver.002", 0, nullptr, "", "{"},
        {"settings --help", 0, nullptr, "", "usage: imagesaver-tool settings"},
        {"settings -h", 0, nullptr, "", "usage: imagesaver-tool settings"},
        {"settings", 2, "imagesaver-tool settings: ", "usage: imagesaver-tool settings"},
        {"settings a.002 b.002", 2, "imagesaver-tool settings: "},
        {"settings Missing.002", 1, "imagesaver-tool settings: ", "no settings file"},
        {"settings Missing", 1, "imagesaver-tool settings: ", "Missing.002"},
        {"settings Folder.002", 1, "imagesaver-tool settings: ", "not a file"},
        {"decode --help", 0, nullptr, "", "usage: imagesaver-tool decode"},
        {"decode", 2, "imagesaver-tool decode: "},
        {"decode a.png b.png c.png", 2, "imagesaver-tool decode: "},
        {"decode --box 0x10 bad.png", 2, "imagesaver-tool decode: "},
        {"decode --box 640 bad.png", 2, "imagesaver-tool decode: "},
        {"decode bad.png", 1, "imagesaver-tool decode: "},
        {"decode --box 640x480 bad.png", 1, "imagesaver-tool decode: "},
        // Without a file to write: the size, at full size or fitted into the box.
        {"decode wide.pgm", 0, nullptr, "", "8 x 4\n"},
        {"decode --box 4x4 wide.pgm", 0, nullptr, "", "4 x 2\n"},
        {"decode --box 100x100 wide.pgm", 0, nullptr, "", "8 x 4\n"},
        {"decode bad.png out.png", 1, "imagesaver-tool decode: "},
        {"decode missing.png out.png", 1, "imagesaver-tool decode: "},
        {"formats extra", 2, "imagesaver-tool formats: "},
        {"render --effect x", 2, "imagesaver-tool render: "},
        {"render --effect 1 --progress 5 --bogus", 2, "imagesaver-tool render: "},
        {"render --effect 1 --progress 5 bad.png bad.png out.png", 1, "imagesaver-tool render: "},
        {"sheet", 2, "imagesaver-tool sheet: "},
        {"sheet --progress 5 bad.png bad.png out.png", 1, "imagesaver-tool sheet: "},
        {"bench --size 0x0", 2, "imagesaver-tool bench: "},
        {"bench --what", 2, "imagesaver-tool bench: "},
        {"demo", 2, "imagesaver-tool demo: "},
        {"demo out --name a/b", 2, "imagesaver-tool demo: "},
        {"demo out --program ./none", 1, "imagesaver-tool demo: "},
        {"new --help", 0, nullptr, "", "usage: imagesaver-tool new"},
        {"new out", 2, "imagesaver-tool new: ", "usage: imagesaver-tool new"},
        {"nonsense", 2, "imagesaver-tool: unknown command"},
        {"", 2, "usage: imagesaver-tool"},
        {"help", 0, nullptr, "", "usage: imagesaver-tool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result r = RunTool(c.arguments, folder);
        EXPECT_EQ(r.status, c.status) << r.err;
        // rfind(x, 0) can only match at position 0, so comparing its result with 0 tests whether
        // the output starts with x.
        EXPECT_EQ(r.out.rfind(c.outStart, 0), 0u) << r.out;
        // A null errStart means standard error must be empty, and the message checks are skipped.
        if (!c.errStart) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.errHolds), std::string::npos) << r.err;
    }
}

}  // namespace
