#pragma once
// A saver in the "programs:" list of ~/.xscreensaver, the list xscreensaver offers its
// display modes from. The file is a resource file: "programs:" holds one entry per line,
// each line but the last continued by a final backslash, the entries parted by the two
// characters \n; an entry is [-][visual:] ["Name"] command, "-" meaning switched off.
// Editing changes only the list's own text: every other line, and every other entry as
// written, stays as it was; an entry is added at the end, where it moves no other one
// (xscreensaver's "selected:" counts entries).
#include <filesystem>
#include <string>
#include <vector>

namespace xscreensaver {

struct ProgramEntry {
    bool enabled = true;
    std::string visual;   // "GL", "default-n", ...; empty when none
    std::string name;     // the name in quotes; empty when none
    std::string command;  // as written
    std::string program;  // the command's first word, quotes undone
};

// The entries of the programs list of a resource file's text (also an app-defaults file,
// "*programs:"); none when it has no list.
std::vector<ProgramEntry> ListedPrograms(const std::string& text);

// Why this saver cannot be listed (a quote, a backslash or a line break in its name, or
// something in its path the list cannot hold); empty when it can.
std::string EntryRefusal(const std::string& name, const std::string& program);

// The text with the saver at the end of the list, or as it is when an entry (on or off)
// already runs that program. A text without a list gets one at its end, holding the
// entries of defaults (the text of a file with a list, e.g. xscreensaver's app-defaults:
// a list of one's own replaces those) and then the saver.
std::string WithSaver(const std::string& text, const std::string& name, const std::string& program,
                      const std::string& defaults);

// The text without the entries that run the program; as it is when there are none.
std::string WithoutSaver(const std::string& text, const std::string& program);

// What Register did, for the user.
enum class Change { Added, AlreadyListed, Removed, NotListed };

// Adds the saver to, or removes it from, the list in file (~/.xscreensaver), creating the
// file when missing (its list starting with the entries of defaultsFile, when readable).
// The file is replaced whole, keeping its permissions. Throws std::runtime_error on failure.
Change Register(const std::filesystem::path& file, const std::string& name, const std::string& program,
                bool remove, const std::filesystem::path& defaultsFile);

// Lists the saver (its link's path, its name the link's file name without a final ".scr")
// in the user's file, or takes it out; one line on standard output says what changed.
// Throws std::runtime_error, naming why.
void ListSaver(const std::filesystem::path& saver, bool remove);

// The user's file: $HOME/.xscreensaver. Empty when HOME is not set.
std::filesystem::path UserFile();
// Where xscreensaver keeps its own list, which a new file starts from.
std::filesystem::path DefaultsFile();

}  // namespace xscreensaver
