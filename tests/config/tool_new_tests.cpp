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

// Exit status of one tool run (-1 when the pipe could not be opened), with its standard output and
// standard error kept apart.
struct Result {
    int status;
    std::string out, err;
};

// Runs the built tool through the shell with the arguments pasted in as they stand, so callers
// quote paths themselves with Quoted. Standard output comes back through the pipe and standard
// error through a file in a throwaway folder, which keeps the two streams apart without a second
// pipe.
Result Tool(const std::string& arguments)
{
    // A new folder for each call, removed on return once the error text has been read.
    TempFolder errors;
    const std::string errFile = errors.Path() + "err";
    // Only the tool's own path is quoted here, so a build directory with spaces still forms one
    // word.
    const std::string command = "'" + std::string(TEST_BINARY_DIR) + "/imagesaver-tool' " + arguments + " 2>'" + errFile + "'";
    FILE* pipe = popen(command.c_str(), "r");
    Result r{-1, {}, {}};
    char buf[4096];
    // Reads until fread returns 0, at the end of the output or on an error. A null pipe skips the
    // loop, and status then stays -1.
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        r.out.append(buf, n);
    // pclose waits for the shell and returns its wait status; WEXITSTATUS takes the exit code from
    // it, for example 2 for the usage errors in RefusesWhatItCannotDo.
    if (pipe)
        r.status = WEXITSTATUS(pclose(pipe));
    // Read only after pclose, when the shell has finished writing standard error; if the file was
    // never created this gives an empty string.
    r.err = errors.Read("err");
    return r;
}

// Single quotes make the shell pass the text as one argument, with spaces, '*' and '=' taken
// literally.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Each test gets a fresh tree with pictures under photos/ and more/ and songs under music/.
// savers/ is the folder the tool writes into, and SetUp does not create it.
class ToolNew : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names exercise the tool's choice of files: upper-case extensions, a .txt whose name
        // looks like a picture's, a folder name with a space, and a .jpg inside the music folder.
        for (const char* f : {"photos/2023/Beach.JPG", "photos/2023/beach.webp.txt", "photos/b.png",
                              "photos/A/c.jpeg", "more/d.gif", "music/Side B/02.ogg", "music/01.MP3",
                              "music/cover.jpg"})
            folder.Write(f);
        // Path() ends in '/', so root + "photos" and savers are full paths.
        root = folder.Path();
        savers = root + "savers/";
    }
    TempFolder folder;
    std::string root, savers;
};

TEST_F(ToolNew, MakesASaverTheSettingsCommandReads)
{
    // The first pictures folder is given without a trailing slash and the second with one; both
    // must yield full file paths in the list.
    const std::string args = "new " + Quoted(savers) + " --name 'My Photos' --pictures " + Quoted(root + "photos") +
                             " --pictures " + Quoted(root + "more/") + " --music " + Quoted(root + "music");
    Result made = Tool(args);
    ASSERT_EQ(made.status, 0) << made.err;
    // The saver is a link in the savers folder named after --name, and the tool prints its path
    // followed by a newline.
    const std::string link = savers + "My Photos";
    EXPECT_EQ(made.out, link + "\n");
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path(TEST_BINARY_DIR) / "imagesaver");

    // settings is given the link, not the settings file, and must find the saver through it.
    const Result shown = Tool("settings " + Quoted(link));
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The pictures of both trees, shuffled once (ImageSequence=2).
    const size_t list = shown.out.find("\"PictureList\": [");
    ASSERT_NE(list, std::string::npos) << shown.out;
    const std::string pictures = shown.out.substr(list, shown.out.find('\n', list) - list);
    for (const char* file : {"more/d.gif", "photos/2023/Beach.JPG", "photos/A/c.jpeg", "photos/b.png"})
        EXPECT_NE(pictures.find("\"" + root + file + "\""), std::string::npos) << file << "\n" << pictures;
    // Two quotes for the key plus two for each of the four pictures make 10, so no fifth entry
    // such as beach.webp.txt slipped in.
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '"'), 2 + 4 * 2) << pictures;
    // Each line is searched for in the whole JSON, so the order of keys is not checked. Inside
    // MusicList, though, the order is fixed: the song in the top folder comes first and the one in
    // Side B second, and the .jpg in the music folder is left out.
    for (const std::string& line : {
             "\"MusicList\": [\"" + root + "music/01.MP3\", \"" + root + "music/Side B/02.ogg\"]",
             std::string("\"FolderScan\": true"), std::string("\"SmoothScaling\": true"),
             // Readable captions from the photos: date and title, outlined, screen-relative.
             std::string("\"CaptionForceHide\": false"), std::string("\"CaptionPosition\": 3"),
             std::string("\"CaptionSource\": 3"), std::string("\"CaptionStyle\": 1"),
             std::string("\"CaptionScreenSize\": 30"),
             std::string("\"BlurFill\": true"), std::string("\"PairPortraits\": true"),
             std::string("\"EveryMonitor\": true"), std::string("\"Motion\": true"),
             std::string("\"HideOrvaneText\": true"),
             std::string("\"PlayMusic\": true"), std::string("\"ScrName\": \"My Photos\""),
             std::string("\"UseEffects\": [5, 6, 22, 23, 84, 85, 118, 128, 129, 132, 133]")})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\n" << shown.out;

}

// Made again, a saver lost every change of its settings dialog (exit 0): now the file is
// kept unless --update asks for new lists, and then only the lists change.
TEST_F(ToolNew, AnExistingSaverKeepsItsSettings)
{
    const std::string made = "new " + Quoted(savers) + " --name Mine --pictures " + Quoted(root + "photos") +
                             " --music " + Quoted(root + "music");
    ASSERT_EQ(Tool(made).status, 0);
    // The settings file sits beside the link, named after --name with .002 added.
    const std::string file = savers + "Mine.002";
    // The dialog's changes, and lines of the user's own.
    std::string text = folder.Read("savers/Mine.002");
    // Stands in for a change made in the dialog: 15 is the length of "ImageInterval=6", so the
    // value becomes 42 in place; replace throws std::out_of_range if find returns npos.
    text.replace(text.find("ImageInterval=6"), 15, "ImageInterval=42");
    // Appends a lower-case [captions] section with a comment, and a second, lower-case [pictures]
    // section naming a photo.
    text += "[captions]\n; my notes\nBeach.JPG=At the sea\n[pictures]\n" + root + "photos/b.png=1\n";
    folder.Write("savers/Mine.002", text);

    // The same arguments without --update must exit 1, print a message that points to --update,
    // and leave the file byte for byte as the user left it.
    const Result again = Tool(made);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "imagesaver-tool new: " + file +
                             " exists: not replaced (--update gives it the new lists and keeps its other settings)\n");
    EXPECT_EQ(folder.Read("savers/Mine.002"), text);

    // The update passes new pictures and no --music. Everything before the old [Pictures] section
    // is kept, along with the user's [captions]; the old lists are dropped, and a new [Pictures]
    // and an empty [Music] are written at the end. The folder given as root + "more" is stored as
    // more/=1, with a slash added.
    const Result updated = Tool("new " + Quoted(savers) + " --name Mine --pictures " + Quoted(root + "more") + " --update");
    ASSERT_EQ(updated.status, 0) << updated.err;
    // Both lists go, the second "pictures" too (never read, as a section's later namesakes).
    EXPECT_EQ(folder.Read("savers/Mine.002"), text.substr(0, text.find("[Pictures]\n")) +
                                                  "[captions]\n; my notes\nBeach.JPG=At the sea\n"
                                                  "\n[Pictures]\n" + root + "more/=1\n\n[Music]\n");
    // The interval of 42 from the simulated dialog change survives beside the new lists, and with
    // no --music the music list is empty.
    const Result shown = Tool("settings " + Quoted(file));
    for (const std::string& line : {"\"PictureList\": [\"" + root + "more/d.gif\"]", std::string("\"MusicList\": []"),
                                    std::string("\"ImageInterval\": 42")})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\n" << shown.out;

    // A file in Windows-1252 (a stored one) becomes UTF-8 and reads the same, new names beside.
    folder.MakeFolder("Été");
    folder.Write("Été/e.jpg");
    // A file written before, with CRLF line ends, a single non-ASCII byte in ScrName and a
    // [Pictures] entry for a.jpg.
    folder.Write("savers/Old.002", "[Set]\r\nScrName=Caf\xe9\r\n[Pictures]\r\n" + root + "a.jpg=1\r\n");
    ASSERT_EQ(Tool("new " + Quoted(savers) + " --name Old --pictures " + Quoted(root + "Été") + " --update").status, 0);
    // The expected text keeps the CRLF ends and puts an empty line before each new section.
    // ScrName comes back in its UTF-8 form, and the a.jpg entry is replaced by the folder with the
    // non-ASCII name.
    EXPECT_EQ(folder.Read("savers/Old.002"), "[Set]\r\nScrName=Café\r\n\r\n[Pictures]\r\n" + root + "Été/=1\r\n\r\n[Music]\r\n");
}

// Folder and file names go into the settings file so that they read back as themselves;
// a name no settings file can hold is refused, never written as another.
TEST_F(ToolNew, NamesReadBackAsThemselves)
{
    // Each run appends the folder's quoted path, so a name with '=' or '*' reaches the tool as one
    // argument.
    const std::string made = "new " + Quoted(savers) + " --name N --pictures ";
    // Each of these names holds '=' or '*' but neither "**" nor "*=" (in =*lead the pair runs the
    // other way), and one is UTF-8. --update lets the one saver N be rewritten on every pass.
    for (const char* name : {"a=b", "ends*", "=*lead", "two==", "Été"}) {
        folder.Write(std::string(name) + "/p.png");
        SCOPED_TRACE(name);
        const Result r = Tool(made + Quoted(root + name) + " --update");
        ASSERT_EQ(r.status, 0) << r.err;
        const Result shown = Tool("settings " + Quoted(savers + "N"));
        EXPECT_NE(shown.out.find("\"PictureList\": [\"" + root + name + "/p.png\"]"), std::string::npos) << shown.out;
    }
    // Without this, the refusals below would stop at the "exists" message instead of the one they
    // check.
    fs::remove(savers + "N.002");
    // Two names hold the pairs the tool rejects as read back like '=', and one holds a byte the
    // tool rejects as not UTF-8.
    for (const char* name : {"a**b", "a*=b", "caf\xe9"}) {
        folder.Write(std::string(name) + "/p.png");
        const Result r = Tool(made + Quoted(root + name));
        EXPECT_EQ(r.status, 1) << name;
        // rfind(prefix, 0) is 0 only when err starts with prefix, so the reason after the colon
        // may be worded freely.
        EXPECT_EQ(r.err.rfind("imagesaver-tool new: the folder " + root + name + " cannot be listed in a settings file: ", 0), 0u)
            << r.err;
        // A refused folder ends the run before any settings file is written.
        EXPECT_FALSE(fs::exists(savers + "N.002")) << name;
    }
    // Music files: such a name is left out, the others are listed, the file stays UTF-8.
    for (const char* name : {"tunes/ok.mp3", "tunes/Été.ogg", "tunes/x**y.mp3", "tunes/caf\xe9.mp3"})
        folder.Write(name);
    // A refused music file only gets a warning: exit 0, unlike a refused pictures folder.
    const Result r = Tool(made + Quoted(root + "a=b") + " --music " + Quoted(root + "tunes"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard error is compared whole, so these two warnings must come in this order and no other
    // warning may appear.
    EXPECT_EQ(r.err, "imagesaver-tool new: " + root + "tunes/caf\xe9.mp3 is left out: its name is not UTF-8, which a "
                     "settings file cannot hold beside other names\n"
                     "imagesaver-tool new: " + root + "tunes/x**y.mp3 is left out: its name holds \"**\" or \"*=\", which "
                     "a settings file reads as \"=\"\n");
    const Result shown = Tool("settings " + Quoted(savers + "N"));
    EXPECT_NE(shown.out.find("\"MusicList\": [\"" + root + "tunes/ok.mp3\", \"" + root + "tunes/Été.ogg\"]"),
              std::string::npos) << shown.out;
}

// --no-captions hides them, and keeps their place and style for the dialog's box to turn
// them on again.
TEST_F(ToolNew, CaptionsCanBeLeftOff)
{
    // --no-captions sets only CaptionForceHide. Position, source and style keep the values the
    // first test expects of a default saver.
    const Result made = Tool("new " + Quoted(savers) + " --name Quiet --no-captions --pictures " + Quoted(root + "photos"));
    ASSERT_EQ(made.status, 0) << made.err;
    const Result shown = Tool("settings " + Quoted(savers + "Quiet"));
    ASSERT_EQ(shown.status, 0) << shown.err;
    for (const char* line : {"\"CaptionForceHide\": true", "\"CaptionPosition\": 3", "\"CaptionSource\": 3",
                             "\"CaptionStyle\": 1"})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\n" << shown.out;
    // Each photo key's option leaves that key off and the others on.
    const struct {
        const char* option;
        const char* off;
    } kOptions[] = {{"--no-fill", "BlurFill"}, {"--no-pairs", "PairPortraits"}, {"--no-every-monitor", "EveryMonitor"},
                   {"--no-motion", "Motion"}};
    // Each option gets its own saver, named after the key it turns off, so the runs need no
    // --update.
    for (const auto& o : kOptions) {
        const std::string name = std::string("Without ") + o.off;
        ASSERT_EQ(Tool("new " + Quoted(savers) + " --name " + Quoted(name) + " " + o.option + " --pictures " +
                       Quoted(root + "photos"))
                      .status,
                  0)
            << o.option;
        const std::string out = Tool("settings " + Quoted(savers + name)).out;
        // key.off == o.off compares pointers into the same kOptions array, so it is true only for
        // the option under test: that key must read false and every other key true.
        for (const auto& key : kOptions)
            EXPECT_NE(out.find("\"" + std::string(key.off) + "\": " + (key.off == o.off ? "false" : "true")),
                      std::string::npos)
                << o.option << " " << key.off;
    }
}

// Each case checks the exit status (2 for bad usage, 1 when a named folder or program is missing
// or a name is taken) and that standard error starts with the tool's prefix followed by the given
// text.
TEST_F(ToolNew, RefusesWhatItCannotDo)
{
    const std::string photos = " --pictures " + Quoted(root + "photos");
    // A plain file where the link for --name Taken would go.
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
    // The refused run leaves the plain file unchanged and creates no settings file beside it.
    EXPECT_EQ(folder.Read("savers/Taken"), "not ours");
    EXPECT_FALSE(fs::exists(savers + "Taken.002"));
}

}  // namespace
