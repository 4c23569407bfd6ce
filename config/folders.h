#pragma once
// The two folders the saver's relative names are looked up in, found once at start-up by
// the settings load (config/settings.h) and read by the media lists.
#include <string>

extern std::string ProgramFolder;  // the folder of the program as started; ends in "/"
extern std::string InstallFolder;  // the builder's installation (registry or defaults); ends in "/"
