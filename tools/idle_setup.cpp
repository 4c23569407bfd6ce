/*
 * Builds and installs the login starter that runs imagesaver-idle with the saver. The saver's name
 * is escaped into a file stem, and the stem is used for both a systemd user unit and an XDG
 * autostart entry. Each kind of text quotes its arguments by the rules of its own format, and both
 * pass the timeout as minutes times 60 seconds. InstallIdleStarter uses SystemdRunsSession to pick
 * one kind, writes it through ReplaceFile and deletes the other, then returns the commands the
 * user should run.
 */
#include "tools/idle_setup.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "tools/file_replace.h"
#include "tools/saver_link.h"

namespace fs = std::filesystem;

namespace {

// The five-byte buffer holds the four characters of the escape plus the terminator, so a slash
// becomes "\x2f".
std::string Hex(unsigned char c)
{
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", c);
    return text;
}

// XDG_CONFIG_HOME counts only when it is absolute. Otherwise the folder is $HOME/.config, and an
// unset or empty HOME throws.
fs::path ConfigHome()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        throw std::runtime_error("neither XDG_CONFIG_HOME nor HOME is set: no place for the idle starter");
    return fs::path(home) / ".config";
}

// Doubles each % so systemd reads it literally rather than as a specifier. The next search starts
// at at + 2 to step past both the inserted and the original sign, so "50%" becomes "50%%".
std::string Percent(std::string text)
{
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2))
        text.insert(at, "%");
    return text;
}

// One minute gives "1 minute", while 5 gives "5 minutes".
std::string Description(const std::string& saverName, unsigned minutes)
{
    return "Shows the picture saver " + saverName + " after " + std::to_string(minutes) + " minute" +
           (minutes == 1 ? "" : "s") + " without input";
}

// A string value of a desktop entry: its escapes for the backslash and the tab.
std::string DesktopString(const std::string& text)
{
    std::string value;
    for (const char c : text)
        value += c == '\\' ? std::string("\\\\") : c == '\t' ? std::string("\\t") : std::string(1, c);
    return value;
}

// Walks PATH one colon-separated folder at a time. Empty entries are skipped, not read as the
// current folder, and an unset PATH finds nothing.
bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    for (std::string rest = path ? path : ""; !rest.empty();) {
        const size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

}  // namespace

// from_chars rejects signs and leading blanks, and the at == end test rejects trailing text. So
// "5" passes, while "5m", " 5", "0" and overflowing values fail.
bool ParseIdleMinutes(const std::string& text, unsigned& minutes)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, minutes);
    return error == std::errc() && at == end && minutes >= 1 && minutes <= kMaxIdleMinutes;
}

fs::path DefaultIdleProgram()
{
    return DefaultProgram().parent_path() / "imagesaver-idle";
}

std::string IdleProgramRefusal(const fs::path& idleProgram)
{
    if (access(idleProgram.c_str(), X_OK) != 0)
        return "no " + idleProgram.string() + " to show the saver when the user is idle (build imagesaver-idle)";
    return {};
}

// Only a dot after the first character stays plain, and every other byte, including bytes of 0x80
// and above, is hexed. For example, "my saver" becomes "imagesaver-idle-my\x20saver".
std::string IdleStarterStem(const std::string& saverName)
{
    std::string stem = "imagesaver-idle-";
    for (size_t i = 0; i < saverName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(saverName[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
                           c == '_' || (c == '.' && i > 0);
        stem += plain ? std::string(1, static_cast<char>(c)) : Hex(c);
    }
    return stem;
}

// Control bytes become \xNN escapes so the argument stays on its one ExecStart line, and a%b comes
// out as "a%%b".
std::string SystemdExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (const char ch : argument) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + ch;
        else if (c == '%' || c == '$')
            quoted += std::string(2, ch);  // a specifier's and a variable's own escapes
        else if (c < 0x20 || c == 0x7f)
            quoted += Hex(c);
        else
            quoted += ch;
    }
    return quoted + "\"";
}

// Applies two layers of escaping. The Exec quoting turns a\b into "a\\b", and then DesktopString
// doubles each backslash again and each % becomes %%.
std::string DesktopExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += "\"";
    // The string value's own escapes, then the field codes' (%% is a literal %).
    std::string value;
    for (const char c : DesktopString(quoted))
        value += c == '%' ? std::string("%%") : std::string(1, c);
    return value;
}

// Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
// 'it'\''s'.
std::string ShellWord(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// kMaxIdleMinutes keeps minutes * 60 within unsigned range. PartOf and WantedBy tie the service to
// the graphical session's start and stop.
std::string IdleUnitText(const fs::path& idleProgram, const fs::path& saver, const std::string& saverName,
                         unsigned minutes)
{
    return "[Unit]\n"
           "Description=" + Percent(Description(saverName, minutes)) + "\n"
           "PartOf=graphical-session.target\n"
           "After=graphical-session.target\n"
           // A desktop that offers no idle time (or runs xscreensaver) is told a few times, then left.
           "StartLimitIntervalSec=120\n"
           "StartLimitBurst=5\n"
           "\n[Service]\n"
           "ExecStart=" + SystemdExecArgument(idleProgram.string()) + " --timeout " + std::to_string(minutes * 60) + " " +
           SystemdExecArgument(saver.string()) + "\n"
           "Restart=on-failure\n"
           "RestartSec=10\n"
           "\n[Install]\n"
           "WantedBy=graphical-session.target\n";
}

// Only the Exec value goes through field-code escaping, while Name and Comment take the string
// escapes alone.
std::string IdleAutostartText(const fs::path& idleProgram, const fs::path& saver, const std::string& saverName,
                              unsigned minutes)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + DesktopString("imagesaver-idle: " + saverName) + "\n"
           "Comment=" + DesktopString(Description(saverName, minutes)) + "\n"
           "Exec=" + DesktopExecArgument(idleProgram.string()) + " --timeout " + std::to_string(minutes * 60) + " " +
           DesktopExecArgument(saver.string()) + "\n"
           "NoDisplay=true\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// Without XDG_RUNTIME_DIR, the runtime folder is taken to be /run/user/<uid>.
bool SystemdRunsSession()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const fs::path folder = runtime && *runtime ? fs::path(runtime) : fs::path("/run/user") / std::to_string(getuid());
    std::error_code ec;
    return fs::is_directory(folder / "systemd", ec) && OnPath("systemctl");
}

std::string InstallIdleStarter(const fs::path& idleProgram, const fs::path& saver, const std::string& saverName,
                               unsigned minutes)
{
    const std::string stem = IdleStarterStem(saverName);
    // The 8 is the length of ".service", which is also the length of ".desktop".
    if (stem.size() + 8 > 255)  // a unit name's and a file name's limit
        throw std::runtime_error("the saver's name is too long for the name of a systemd unit");
    const fs::path unit = ConfigHome() / "systemd" / "user" / (stem + ".service");
    const fs::path entry = ConfigHome() / "autostart" / (stem + ".desktop");
    if (SystemdRunsSession()) {
        ReplaceFile(unit, IdleUnitText(idleProgram, saver, saverName, minutes));
        // Removing an absent file is not an error, so a first install does not throw here.
        fs::remove(entry);
        return unit.string() + "\nTo start it now and at every login:\n"
                               "    systemctl --user daemon-reload\n"
                               "    systemctl --user enable --now " + ShellWord(stem + ".service") + "\n";
    }
    ReplaceFile(entry, IdleAutostartText(idleProgram, saver, saverName, minutes));
    fs::remove(unit);
    return entry.string() + "\nIt starts at every login; to start it now:\n"
                            "    " + ShellWord(idleProgram.string()) + " --timeout " + std::to_string(minutes * 60) +
           " " + ShellWord(saver.string()) + " &\n";
}
