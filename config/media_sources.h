#pragma once
// The picture and music lists of the settings file ("Pictures" and "Music"): one entry per
// key, enabled unless its value is 0. Entries are checked and resolved (addresses, folders,
// prefixed forms, bare names looked up in the sample folder and beside the program); picture
// folders are expanded into their JPEG, GIF and BMP files.
#include <string>
#include <vector>

#include "config/ini_file.h"

// Decodes "**" to "=", checks that Entry names something usable and rewrites it to the
// form the list keeps. Reads InstallFolder and ProgramFolder.
bool ResolveMediaEntry(std::string& Entry);

// What a folder entry becomes: kept as it is (the music list), its own *.jpg, *.gif and
// *.bmp files, or every picture of a readable format in it and its subfolders (FolderScan=1).
enum class FolderEntries { Kept, Pictures, PictureTree };

// An entry of a section that gives the show nothing, and why; for saver authors.
struct DroppedEntry {
    std::string section;
    std::string entry;   // the key as the file holds it
    std::string reason;
};

// Fills List from the keys of Section in ini (every key, however many), in linear time.
// When dropped is given, it receives the entries that give nothing to show or play.
void LoadMediaList(const config::IniFile& ini, const std::string& Section, std::vector<std::string>& List,
                   FolderEntries folders, std::vector<DroppedEntry>* dropped = nullptr);
// expandFolders: FolderEntries::Pictures, else FolderEntries::Kept.
void LoadMediaList(const config::IniFile& ini, const std::string& Section, std::vector<std::string>& List,
                   bool expandFolders);

// Appends Folder's *.jpg, then *.gif, then *.bmp files, each group in name order without
// regard to case, skipping paths List already holds (compared without regard to case).
void AddFolderPictures(const std::string& Folder, std::vector<std::string>& List);

// Puts List into a random order drawn from the shared generator, seeded from the clock:
// each draw picks among the entries not yet taken, in their list order. O(n log n).
void ShuffleList(std::vector<std::string>& List);

