// libFuzzer target: arbitrary bytes as a saver's settings file, read as the show and the
// dialog read it: every key of the record, the picture and music lists (folders are not
// expanded, so a run touches no more of the disk than a look-up per entry), and the caption
// and effect sections. A crash, a sanitizer report, a hang or memory without bound is a
// finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/effect_list.h"
#include "config/media_sources.h"
#include "config/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFolder = "/nonexistent-saver-folder/";
    InstallFolder = "/nonexistent-install-folder/";
    SettingsIni.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    SaverSetting = TSaverSetting();
    ReadSettings();
    LoadMediaList(SettingsIni, "Pictures", SaverSetting.PictureList, false);
    LoadMediaList(SettingsIni, "Music", SaverSetting.MusicList, false);
    for (const std::string& key : SettingsIni.ReadSection("captions"))
        SettingsIni.ReadValue("captions", key);
    for (const std::string& key : SettingsIni.ReadSection("effects"))
        ParseEffectList(SettingsIni.ReadString("effects", key, ""));
    return 0;
}
