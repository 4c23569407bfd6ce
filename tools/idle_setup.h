#pragma once
// `imagesaver-tool new --idle MINUTES`: the saver started by imagesaver-idle at every login,
// through a systemd user unit where systemd runs the session, else through an XDG autostart
// entry (never both: writing one removes the other of that saver).
#include <filesystem>
#include <string>

// Minutes whose seconds the idle protocols can carry (milliseconds in 32 bits).
constexpr unsigned kMaxIdleMinutes = 71582;
// A whole number of minutes from 1 to kMaxIdleMinutes.
bool ParseIdleMinutes(const std::string& text, unsigned& minutes);

// imagesaver-idle beside this tool, where the build and the installation put both; an
// empty text when it can run, else why not.
std::filesystem::path DefaultIdleProgram();
std::string IdleProgramRefusal(const std::filesystem::path& idleProgram);

// The file name's stem for a saver: "imagesaver-idle-" and the name escaped as
// systemd-escape does (a unit name holds only ASCII letters, digits, ":_." and escapes).
std::string IdleStarterStem(const std::string& saverName);

// One argument of ExecStart=, in double quotes, read back as it stands: not split, no
// specifier (%), no variable ($), no escape taken.
std::string SystemdExecArgument(const std::string& argument);
// One argument of a desktop entry's Exec=: quoted as the entry format asks, then escaped
// as its string values are.
std::string DesktopExecArgument(const std::string& argument);
// One word for a POSIX shell.
std::string ShellWord(const std::string& word);

std::string IdleUnitText(const std::filesystem::path& idleProgram, const std::filesystem::path& saver,
                         const std::string& saverName, unsigned minutes);
std::string IdleAutostartText(const std::filesystem::path& idleProgram, const std::filesystem::path& saver,
                              const std::string& saverName, unsigned minutes);

// Whether a systemd user manager runs this session: its folder in $XDG_RUNTIME_DIR and
// systemctl to enable the unit with.
bool SystemdRunsSession();

// Writes the unit or the entry and removes the other; returns what to tell the user (the
// file written, then how to start it). Throws on failure.
std::string InstallIdleStarter(const std::filesystem::path& idleProgram, const std::filesystem::path& saver,
                               const std::string& saverName, unsigned minutes);
