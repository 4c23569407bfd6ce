#pragma once
// The saver's settings file and the one settings record, loaded once at start-up.
//
// The settings file is `ProgramFolder` + `SaverName` + ".002" beside the program. All reads
// and the one write-back go through `SettingsIni`, which holds the file in memory for the
// life of the process. GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "config/folders.h"
#include "config/ini_file.h"
#include "config/media_sources.h"
#include "config/saver_setting.h"

extern TSaverSetting SaverSetting;
extern config::IniFile SettingsIni;
extern std::string SettingsFileName;
extern std::string SaverName;
extern int32_t MouseMoveTolerance;

// Where the builder installs itself when the registry does not say: the first folder that
// exists, else the last one whether it exists or not.
extern const char* const DefaultInstallFolders[2];

// The start-up load: seeds the random generator, finds the paths, reads every key and the
// two media lists, and shuffles the picture list once when ImageSequence is 2. dropped,
// when given, receives the list entries that give nothing to show or play, and why.
void LoadSaverSettings(std::vector<DroppedEntry>* dropped = nullptr);
// Paths and globals: MouseMoveTolerance, the lists, ProgramFolder, SaverName,
// SettingsFileName, InstallFolder (registry, else the default folders), TempImageFile, and
// SettingsIni opened on the settings file (opening never creates it).
void InitSettingsPaths();
// Every key of the schema into SaverSetting, defaults for keys missing or unreadable, and
// the sections of captions and of the pictures' own effects.
void ReadSettings();
// The keys the settings dialog may change, in their fixed order, written into the settings
// file as it is on disk now (read again, so that lines added since start-up stay), which
// then replaces it when complete. False when the file could not be read or written; the
// old file is then left as it was and SettingsIni as it was.
bool WriteSettings();
// True when the saver shows one fixed picture as its preview and that picture can be
// found; Build_StaticImage then holds the found path.
bool UseStaticPreview();
