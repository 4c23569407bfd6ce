// What `imagesaver-tool new --idle` writes for the idle starter, read back by the readers
// that matter: the unit's name by systemd-escape, the autostart entry's Exec by GLib's own
// launcher (it runs a stand-in of imagesaver-idle that records its arguments), the unit's
// ExecStart by systemd-analyze and by systemd's documented quoting rules; and the tool's
// choice between the two.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/config/temp_folder.h"
#include "tools/idle_setup.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status;
    std::string out;
};

Ran Shell(const std::string& command)
{
    // Standard error is merged into the captured output, so error text from the command reaches
    // the test. If popen fails, nothing is read and the status stays -1.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    Ran r{-1, {}};
    char buf[4096];
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        r.out.append(buf, n);
    if (pipe)
        r.status = WEXITSTATUS(pclose(pipe));
    return r;
}

bool Have(const char* program)
{
    // The shell built-in `command -v` exits with 0 only when it finds the program, so tests can
    // skip cleanly on systems without it.
    return Shell(std::string("command -v ") + program + " >/dev/null").status == 0;
}

// Saver names and paths users give: spaces, quotes, the signs of specifiers, variables,
// escapes and field codes, and letters beyond ASCII.
const std::vector<std::string> kNames = {
    "Holidays",
    "My Photos",
    "Tom's \"best\" shots",
    "100% $HOME ${USER} $$",
    "back\\slash and `tick`",
    "-dash.first",
    ".hidden",
    "semi;colon & <angle> | pipe * ? # ( )",
    "Fotos Ñandú 🌅",
    "tab\there %f %u %%",
};

// systemd's reading of one ExecStart= line: words split at blanks, double-quoted words
// with C escapes, %% for %, and at start $$ for $ (the rules of systemd.service and
// systemd.unit, as the manager applies them).
std::vector<std::string> SystemdWords(const std::string& line)
{
    // Parsing is tolerant rather than complete, because it only has to read back lines the tool
    // wrote.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        const bool quoted = line[i] == '"';
        if (quoted)
            ++i;
        // A quoted word runs to the next double quote and an unquoted one to the next blank.
        // Escapes and doubled signs are resolved inside either kind.
        for (; i < line.size() && (quoted ? line[i] != '"' : line[i] != ' '); ++i) {
            char c = line[i];
            if (c == '\\') {
                const char next = line[++i];
                if (next == 'x') {
                    // A \xHH escape takes the two hex digits after the x and skips them. For
                    // example, \x20 yields one character and moves i past "20".
                    c = static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    c = next == 'n' ? '\n' : next == 't' ? '\t' : next;
                }
            } else if ((c == '%' || c == '$') && i + 1 < line.size() && line[i + 1] == c) {
                ++i;
            } else if (c == '%' || c == '$') {
                // A lone % or $ is one systemd would expand. A visible marker is put into the word
                // so that any comparison against the expected words fails and shows where.
                word += "<unescaped " + std::string(1, c) + ">";
            }
            word += c;
        }
        if (quoted)
            ++i;
        words.push_back(word);
    }
    return words;
}

std::string ExecLine(const std::string& text, const std::string& key)
{
    // The key is searched with a leading newline, so a key that merely ends in the same letters,
    // or one on the first line, is not matched.
    const size_t at = text.find("\n" + key + "=");
    EXPECT_NE(at, std::string::npos) << text;
    // This skips the newline, the key and the '=' sign. For "ExecStart", from is at + 9 + 2, the
    // first character of the value.
    const size_t from = at + key.size() + 2;
    // On the last line there is no further newline: find gives npos and substr takes the rest of
    // the text.
    return text.substr(from, text.find('\n', from) - from);
}

TEST(IdleSetup, UnitNamesAreThoseOfSystemdEscape)
{
    if (!Have("systemd-escape"))
        GTEST_SKIP() << "no systemd-escape";
    for (const std::string& name : kNames) {
        TempFolder folder;
        const std::string file = folder.Write("name", name);
        // The name goes through a file and `$(cat ...)` inside double quotes. The shell therefore
        // never parses its quotes, dollars or backticks.
        const Ran escaped = Shell("systemd-escape -- \"$(cat '" + file + "')\"");
        ASSERT_EQ(escaped.status, 0) << name;
        // systemd-escape ends its output with a newline, so one is appended to the stem before the
        // two are compared.
        EXPECT_EQ(IdleStarterStem(name) + "\n", "imagesaver-idle-" + escaped.out) << name;
    }
}

TEST(IdleSetup, TheUnitsExecStartGivesTheSaverPathAsItStands)
{
    const bool analyze = Have("systemd-analyze");
    for (const std::string& name : kNames) {
        TempFolder folder;
        // The folder name holds a space, so the ExecStart line must quote the starter's path as
        // well as the saver's.
        const std::string idle = folder.Write("bin dir/imagesaver-idle", "#!/bin/sh\n");
        chmod(idle.c_str(), 0755);
        // The name appears as both folder and file, so each of its signs is tested twice in one
        // path.
        const std::string saver = "/home/u/" + name + "/" + name;
        const std::string unit = IdleUnitText(idle, saver, name, 5);
        const std::vector<std::string> words = SystemdWords(ExecLine(unit, "ExecStart"));
        // The unit is written for 5 minutes, which the starter receives as 5 × 60 = 300 seconds.
        EXPECT_EQ(words, (std::vector<std::string>{idle, "--timeout", "300", saver})) << unit;
        // Only the first word of Description is checked, and only for a bare % or $.
        EXPECT_EQ(SystemdWords(ExecLine(unit, "Description"))[0].find("<unescaped"), std::string::npos) << unit;
        // Each line must stand whole, between line breaks, not as part of a longer line.
        for (const char* line : {"PartOf=graphical-session.target", "WantedBy=graphical-session.target"})
            EXPECT_NE(unit.find(std::string("\n") + line + "\n"), std::string::npos) << line;
        if (analyze) {
            // systemd itself: no specifier it cannot resolve, no quoting it refuses.
            folder.Write("check.service", unit);
            // --man=no keeps the check from looking up documentation pages.
            const Ran verified = Shell("systemd-analyze verify --man=no '" + folder.Path() + "check.service'");
            // Any diagnostic naming the unit file counts as a failure. Both the output and the
            // unit are printed so the cause can be seen.
            EXPECT_EQ(verified.out.find("check.service:"), std::string::npos) << name << "\n" << verified.out << unit;
        }
    }
}

TEST(IdleSetup, TheAutostartEntryStartsTheSaverPathAsItStandsThroughGLib)
{
    // The test is skipped when python3 cannot load Gio through GObject introspection.
    if (Shell("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gio\", \"2.0\"); from gi.repository import Gio'").status != 0)
        GTEST_SKIP() << "no python3-gi";
    for (const std::string& name : kNames) {
        TempFolder folder;
        const std::string record = folder.Path() + "args";
        // A stand-in of imagesaver-idle: its arguments, one a line.
        const std::string idle = folder.Write("bin dir/imagesaver-idle",
                                              "#!/bin/sh\nprintf '%s\\n' \"$@\" >'" + record + "'\n");
        chmod(idle.c_str(), 0755);
        const std::string saver = "/home/u/" + name + "/" + name;
        const std::string entry = folder.Write("entry.desktop", IdleAutostartText(idle, saver, name, 2));
        // The launch is given no files, so field codes such as %f and %u have nothing to expand
        // to. GLib parses the Exec line exactly as a desktop would.
        const Ran launched = Shell("/usr/bin/python3 -c 'import sys, gi; gi.require_version(\"Gio\", \"2.0\"); "
                                   "from gi.repository import Gio; "
                                   "info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1]); "
                                   "print(info.get_name()); info.launch([], None)' '" + entry + "'");
        ASSERT_EQ(launched.status, 0) << launched.out;
        // The entry's Name is the name behind a fixed prefix, read through GLib's unescaping of
        // key values.
        EXPECT_EQ(launched.out, "imagesaver-idle: " + name + "\n");  // Name, through the same escapes
        for (int i = 0; i < 100 && !fs::exists(record); ++i)
            usleep(20000);
        // The file can exist before printf has finished writing, so the test allows a short while
        // more.
        usleep(50000);
        // The entry asks for 2 minutes, which reaches the starter as 120 seconds, followed by the
        // saver path unsplit.
        EXPECT_EQ(folder.Read("args"), "--timeout\n120\n" + saver + "\n") << name << "\n" << entry;
    }
}

TEST(IdleSetup, ShellWordsReadBackAsTheyStand)
{
    for (const std::string& name : kNames) {
        // printf '%s' prints its argument unchanged, with no escapes and no option parsing. The
        // output equals the name only if ShellWord quoted it whole.
        const Ran echoed = Shell("printf '%s' " + ShellWord(name));
        EXPECT_EQ(echoed.out, name);
    }
}

// The tool as a user runs it, with a session that has a systemd user manager or not.
class ToolNewIdle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The config folder is only named, not made, so a test can check that a refused command
        // created nothing under it.
        photos = folder.MakeFolder("photos");
        folder.Write("photos/a.jpg");
        config = folder.Path() + "config";
        runtime = folder.MakeFolder("run");
    }
    Ran New(const std::string& name, const std::string& extra = "--idle 5")
    {
        // TEST_BINARY_DIR is a string literal joined to its neighbours. The two XDG variables put
        // the tool's config and runtime paths under the temporary folder.
        return Shell("XDG_CONFIG_HOME='" + config + "' XDG_RUNTIME_DIR='" + runtime + "' '" TEST_BINARY_DIR
                     "/imagesaver-tool' new '" + folder.Path() + "savers' --name " + ShellWord(name) + " --pictures '" +
                     photos + "' " + extra);
    }
    TempFolder folder;
    std::string photos, config, runtime;
};

TEST_F(ToolNewIdle, WritesAUnitWhereSystemdRunsTheSessionElseAnAutostartEntryNeverBoth)
{
    const std::string name = "Tom's 100% $HOME";
    const std::string stem = IdleStarterStem(name);
    const std::string unit = config + "/systemd/user/" + stem + ".service";
    const std::string entry = config + "/autostart/" + stem + ".desktop";

    // No systemd folder exists under the runtime folder yet, so the tool is expected to take the
    // autostart path.
    const Ran autostart = New(name);
    ASSERT_EQ(autostart.status, 0) << autostart.out;
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_FALSE(fs::exists(unit));
    EXPECT_NE(autostart.out.find(entry + "\nIt starts at every login"), std::string::npos) << autostart.out;
    // 5 minutes appear as --timeout 300, with the saver path given as one shell word and the
    // command sent to the background.
    EXPECT_NE(autostart.out.find(" --timeout 300 " + ShellWord(folder.Path() + "savers/" + name) + " &\n"),
              std::string::npos) << autostart.out;

    // A systemd folder under XDG_RUNTIME_DIR is what this test uses to present a session run by a
    // systemd user manager.
    fs::create_directories(runtime + "systemd");
    if (!Have("systemctl"))
        GTEST_SKIP() << "no systemctl";
    // The saver folder already exists from the first run, so --update is needed for the tool to
    // write into it again.
    const Ran systemd = New(name, "--idle 5 --update");  // the saver exists now: its lists are given again
    ASSERT_EQ(systemd.status, 0) << systemd.out;
    EXPECT_TRUE(fs::exists(unit));
    EXPECT_FALSE(fs::exists(entry)) << "the autostart entry would start a second starter";
    // The output is matched whole: the saver path, the unit path, then the two commands to run.
    EXPECT_EQ(systemd.out, folder.Path() + "savers/" + name + "\n" + unit +
                               "\nTo start it now and at every login:\n"
                               "    systemctl --user daemon-reload\n"
                               "    systemctl --user enable --now " + ShellWord(stem + ".service") + "\n");
    // The service name is read back through the shell as a user would paste it. It must come out
    // exactly as systemd-escape spells the name.
    const Ran enable = Shell("printf '%s' " + ShellWord(stem + ".service"));
    EXPECT_EQ(enable.out, "imagesaver-idle-Tom\\x27s\\x20100\\x25\\x20\\x24HOME.service");
}

TEST_F(ToolNewIdle, RefusesBadMinutesBeforeMakingAnything)
{
    // The list covers zero, a negative value, a value too large, a unit suffix and a missing
    // value.
    for (const char* bad : {"--idle 0", "--idle -3", "--idle 71583", "--idle 5m", "--idle"}) {
        const Ran r = New("X", bad);
        // A command line the tool cannot take ends with 2, and no saver folder is made.
        EXPECT_EQ(r.status, 2) << bad << "\n" << r.out;
        EXPECT_FALSE(fs::exists(folder.Path() + "savers/X")) << bad;
    }
    // Refusal happens before any file is written, so even the config folder is never created.
    EXPECT_FALSE(fs::exists(config));
}

}  // namespace
