#pragma once
// Small routines on strings, file names and folders that the other layers share.
// None keeps state except the program file name, set once at start-up.
//
// Paths are Linux paths: "/" delimits, a folder path ends in "/", a path is absolute when
// it starts with "/".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char PathDelim = '/';

// 1-based position of needle in text with the ASCII letters folded; 0 when not found.
int32_t PosNoCase(std::string_view needle, std::string_view text);

// text without any of the characters in chars (compared exactly).
std::string RemoveChars(std::string_view text, std::string_view chars);

// The part after the last "/"; the folder part up to and including it.
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);

// The file name without its extension, cut at the first occurrence of the extension text:
// "a.b.jpg" gives "a.b", "x.jpg.jpg" gives "x".
std::string FileNameWithoutExt(std::string_view path);

// The saver's name from the program's file name: the name without a final ".scr" (any
// case). A Linux program has no extension, so any other dot belongs to the name:
// "St. Ives" stays "St. Ives", "Sunset v1.2" stays "Sunset v1.2".
std::string SaverNameOf(std::string_view programFile);

bool IsAbsolutePath(std::string_view path);
// An existing regular file (after following links) / an existing folder.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// The running program's file. The entry sets it (a tool may set a settings file in its
// place); until then it is read from /proc/self/exe.
void SetProgramFileName(const std::string& path);
std::string ProgramFileName();
// The executable itself, links followed (/proc/self/exe); empty when unknown.
std::string RealProgramFile();
// The folder of the program file, ending in "/".
std::string GetProgramFolder();

// The name under which the desktop shows a file: its file name. A path that names no
// existing file comes back unchanged.
std::string GetDisplayName(const std::string& path);

// The names of the files (not folders, no recursion) in folder that match the wildcard
// pattern ("*" and "?", without regard to ASCII case), in the order the folder lists
// them. Hidden files count. withExtension false cuts each name before its last ".".
// A folder that cannot be read gives an empty list.
void ListFiles(std::string folder, std::string_view pattern, std::vector<std::string>& list,
               bool withExtension);

// Wildcard match of a whole name, "*" any run, "?" one character, ASCII case folded.
bool MatchesWildcard(std::string_view name, std::string_view pattern);
