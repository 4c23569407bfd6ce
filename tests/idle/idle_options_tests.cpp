// The command line of imagesaver-idle, and what the program says and returns for it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "idle/idle_options.h"

namespace {

using Action = IdleOptions::Action;

TEST(IdleOptions, ATableOfCommandLines)
{
    // Each row holds the arguments after the program name and the expected action; timeout and
    // saver are compared only in Run rows, so in other rows they only record how far the parsing
    // got. 4294967 is accepted and 4294968 refused, so the bound lies between them.
    struct Case {
        std::vector<std::string> args;
        Action action;
        unsigned timeout;
        const char* saver;
    } cases[] = {
        {{"--timeout", "300", "/s/My Saver"}, Action::Run, 300, "/s/My Saver"},
        {{"/s/Saver", "--timeout=2"}, Action::Run, 2, "/s/Saver"},
        {{"--timeout", "4294967", "--", "-odd name"}, Action::Run, 4294967, "-odd name"},
        {{"--help"}, Action::Help, 0, ""},
        {{"--timeout", "5", "-h"}, Action::Help, 5, ""},
        {{"--version"}, Action::Version, 0, ""},
        {{}, Action::Usage, 0, ""},
        {{"/s/Saver"}, Action::Usage, 0, "/s/Saver"},
        {{"--timeout", "5"}, Action::Usage, 5, ""},
        {{"--timeout", "0", "/s/Saver"}, Action::Usage, 0, ""},
        {{"--timeout", "4294968", "/s/Saver"}, Action::Usage, 0, ""},
        {{"--timeout", "-1", "/s/Saver"}, Action::Usage, 0, ""},
        {{"--timeout", "2m", "/s/Saver"}, Action::Usage, 0, ""},
        {{"--timeout", "", "/s/Saver"}, Action::Usage, 0, ""},
        {{"--timeout"}, Action::Usage, 0, ""},
        {{"--timeout", "5", "/a", "/b"}, Action::Usage, 5, "/a"},
        {{"--timeout", "5", "--bogus", "/a"}, Action::Usage, 5, ""},
    };
    for (const Case& c : cases) {
        // Each argument is shown in brackets, so an empty argument or one with spaces can be seen
        // in a failure message.
        std::string line;
        for (const std::string& a : c.args)
            line += "[" + a + "] ";
        const IdleOptions options = ParseIdleOptions(c.args);
        EXPECT_EQ(options.action, c.action) << line;
        if (c.action == Action::Run) {
            EXPECT_EQ(options.timeoutSeconds, c.timeout) << line;
            EXPECT_EQ(options.saver, c.saver) << line;
        }
        // Every Usage row must come with an error text and every other action with none; the text
        // is printed when this fails.
        EXPECT_EQ(options.error.empty(), c.action != Action::Usage) << line << options.error;
    }
}

struct Ran {
    int status;
    std::string out;
};

// The arguments are appended to a shell command without quotes, so they split at spaces; only the
// program path is quoted. Stderr is merged into the captured output.
Ran Program(const std::string& arguments)
{
    // No desktop, whatever the test run has: no display, a session bus that leads nowhere.
    const std::string command = "env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u DISPLAY "
                                "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus '" + std::string(TEST_BINARY_DIR) + "/imagesaver-idle' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Ran r{-1, {}};
    char buf[4096];
    // Reads until fread returns 0; if popen failed, the pipe is null, nothing is read, and the
    // status stays -1.
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        r.out.append(buf, n);
    if (pipe)
        r.status = WEXITSTATUS(pclose(pipe));
    return r;
}

TEST(IdleProgram, AnswersHelpVersionAndRefusesBadLinesWithCode2)
{
    const Ran help = Program("--help");
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 finds the text only at the start, so the help must begin with the
    // usage line.
    EXPECT_EQ(help.out.rfind("usage: imagesaver-idle --timeout SECONDS SAVER", 0), 0u) << help.out;
    const Ran version = Program("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "imagesaver-idle " IMAGESAVER_VERSION "\n");
    // The empty string runs the program with no arguments; a saver path that does not exist is
    // refused with code 2 like the other bad lines.
    for (const char* bad : {"", "--timeout 0 /bin/true", "--timeout 10", "--frobnicate",
                            "--timeout 10 /nonexistent/saver"}) {
        const Ran r = Program(bad);
        EXPECT_EQ(r.status, 2) << bad << "\n" << r.out;
        EXPECT_NE(r.out.find("usage: imagesaver-idle"), std::string::npos) << bad;
    }
}

TEST(IdleProgram, SaysSoAndEndsWhenNoSourceWorks)
{
    // The line passes the option checks, so the code 1 and the message come from the idle sources
    // failing without a display or bus; the output must name each of the four.
    const Ran r = Program("--timeout 10 /bin/true");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("no way to learn the user's idle time here"), std::string::npos) << r.out;
    for (const char* source : {"ext-idle-notify-v1", "org_kde_kwin_idle", "org.gnome.Mutter.IdleMonitor", "MIT-SCREEN-SAVER"})
        EXPECT_NE(r.out.find(source), std::string::npos) << source << "\n" << r.out;
}

}  // namespace
