#pragma once
// The program as a saver: a link named after the saver, beside its <name>.002 (the program
// reads the settings file beside the path it was started under).
#include <filesystem>
#include <string>

// The program next to imagesaver-tool, where the build and the installation put both.
std::filesystem::path DefaultProgram();

// Makes program absolute; an empty text when it can be run, else why not.
std::string ProgramRefusal(std::filesystem::path& program);

// An empty text when the link may be made; else why not (something of that name that
// this tool did not make).
std::string SaverLinkRefusal(const std::filesystem::path& link);

// Makes link point at program, replacing a link that was there. Throws on failure.
void PlaceSaverLink(const std::filesystem::path& program, const std::filesystem::path& link);

// A media entry as a key of its section: a key cannot hold "=", which the reader takes
// back from "**".
std::string MediaKey(std::string path);
// Empty when MediaKey(path) reads back as path; else why it cannot: a line break, a name
// that is not UTF-8 (the file would then be read in another encoding, names beside it
// included), or "**" or "*=" (read back as "=" and "=*").
std::string MediaKeyRefusal(const std::string& path);

// Text that can stand in one line of the settings file (a key or a value).
bool FitsOneLine(const std::string& text);

// A saver name that names one file in the folder, fits one line and is UTF-8.
bool IsSaverName(const std::string& name);

// A folder argument made absolute: "demo/" names the folder demo.
std::filesystem::path AbsoluteFolder(const std::string& argument);
