#include "config/settings.h"

#include <optional>
#include <type_traits>

#include "config/media_sources.h"
#include "config/run_mode.h"
#include "config/utils.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/services.h"

TSaverSetting SaverSetting;
config::IniFile SettingsIni;
std::string SettingsFileName;
std::string SaverName;
std::string ProgramFolder;
std::string InstallFolder;
int32_t MouseMoveTolerance = 20;

int32_t RunMode = 1;
int32_t HostWindow = 0;
uint64_t PreviousForegroundWindow = 0;
uint64_t EmbedWindow = 0;

const char* const DefaultInstallFolders[2] = {
    "/usr/share/orvane/screensaver-pro/",
    "/usr/share/orvane/screensaver/",
};

namespace {

// Registry keys that may name the builder's install folder, the saver's own first.
std::string InstallFolderFromRegistry()
{
    platform::Registry* registry = platform::Services().registry;
    if (!registry)
        return {};
    // The first key that exists decides, even when it holds no default value: the value
    // is then empty and the default folders take over.
    for (const std::string& key : {"Software\\Quendal\\" + SaverName, std::string("Software\\Quendal\\PelmoPro")}) {
        if (registry->KeyExists(key))
            return registry->ReadString(key, "").value_or("") + PathDelim;
    }
    return {};
}

std::string FolderOf(DefaultBase base)
{
    switch (base) {
    case DefaultBase::InstallFolder: return InstallFolder;
    case DefaultBase::ProgramFolder: return ProgramFolder;
    case DefaultBase::None: break;
    }
    return {};
}

// The field's default first; a key that is present and readable then replaces it.
void ReadField(const config::IniFile& ini, const SettingField& field, TSaverSetting& s)
{
    ApplyDefault(field, s, FolderOf(field.defaultBase));
    if (!field.key)  // not in the file: its default only
        return;
    std::visit(
        [&](auto member) {
            using V = std::remove_reference_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<V, bool>) {
                s.*member = ini.ReadBool(field.section, field.key, s.*member);
            } else if constexpr (std::is_same_v<V, uint8_t>) {
                s.*member = static_cast<uint8_t>(ini.ReadInteger(field.section, field.key, s.*member) & 0xFF);
            } else if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, TColor>) {
                s.*member = static_cast<V>(ini.ReadInteger(field.section, field.key, static_cast<int32_t>(s.*member)));
            } else if constexpr (std::is_same_v<V, std::string>) {
                s.*member = ini.ReadString(field.section, field.key, s.*member);
            } else if constexpr (std::is_same_v<V, TEffectSet>) {
                if (std::optional<std::string> list = ini.ReadValue(field.section, field.key))
                    s.*member = ParseEffectList(*list);
            }
            // The media lists are read by LoadMediaList.
        },
        field.member);
}

bool WriteField(config::IniFile& ini, const SettingField& field, const TSaverSetting& s)
{
    return std::visit(
        [&](auto member) {
            using V = std::remove_cv_t<std::remove_reference_t<decltype(s.*member)>>;
            if constexpr (std::is_same_v<V, bool>)
                return ini.WriteBool(field.section, field.key, s.*member);
            else if constexpr (std::is_same_v<V, uint8_t>)
                return ini.WriteInteger(field.section, field.key, s.*member);
            else if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, TColor>)
                return ini.WriteInteger(field.section, field.key, static_cast<int32_t>(s.*member));
            else if constexpr (std::is_same_v<V, std::string>)
                return ini.WriteString(field.section, field.key, s.*member);
            else
                return false;  // lists and the effect set are never written
        },
        field.member);
}

// Whether the file gives field the value s holds (its default when the key is absent).
bool SameInFile(const config::IniFile& ini, const SettingField& field, const TSaverSetting& s)
{
    TSaverSetting inFile;
    ReadField(ini, field, inFile);
    return std::visit([&](auto member) { return inFile.*member == s.*member; }, field.member);
}

}  // namespace

void InitSettingsPaths()
{
    MouseMoveTolerance = 20;
    SaverSetting.PictureList.clear();
    SaverSetting.MusicList.clear();
    ProgramFolder = GetProgramFolder();

    // A name with "~" may be a short alias of the program; the display name is the long one.
    const std::string programFile = ProgramFileName();
    std::string name = ExtractFileName(programFile);
    if (name.find('~') != std::string::npos)
        name = GetDisplayName(programFile);
    SaverName = SaverNameOf(name);
    SettingsFileName = ProgramFolder + SaverName + ".002";

    InstallFolder = InstallFolderFromRegistry();
    if (InstallFolder.size() < 3)
        InstallFolder = DirectoryExists(DefaultInstallFolders[0]) ? DefaultInstallFolders[0] : DefaultInstallFolders[1];

    SaverSetting.TempImageFile = ProgramFolder + "tempimagefile";
    if (SettingsIni.FileName().empty())
        SettingsIni.Load(SettingsFileName);
}

void ReadSettings()
{
    for (const SettingField& field : SaverSettingSchema())
        ReadField(SettingsIni, field, SaverSetting);

    SaverSetting.Captions = SectionValues(SettingsIni, "captions");
    SaverSetting.PictureEffects = SectionValues(SettingsIni, "effects");

    const int32_t position = SettingsIni.ReadInteger("Caption", "Position", 0);
    SaverSetting.CaptionPosition = (position >= 1 && position <= 5) ? static_cast<uint8_t>(position) : 0;

    std::string& background = SaverSetting.Back_Image_Filename;
    if (!background.empty() && !IsAbsolutePath(background))
        background = InstallFolder + background;
}

bool WriteSettings()
{
    // The file as it is now, not as it was at start: whatever the builder or the user added
    // while the dialog was open stays, and only the keys written here change. They go into
    // the file in memory first and reach the disk in one replacement, so a failure can
    // never leave half the keys written.
    config::IniFile current;
    current.Load(SettingsIni.FileName());
    for (const SettingField* field : WrittenFieldsInOrder())
        WriteField(current, *field, SaverSetting);
    for (const SettingField& field : SaverSettingSchema())
        if (field.writeOrder == kWrittenWhenChanged && !SameInFile(current, field, SaverSetting))
            WriteField(current, field, SaverSetting);
    if (!current.Flush())
        return false;
    SettingsIni = std::move(current);
    return true;
}

bool UseStaticPreview()
{
    return SaverSetting.Build_UseStaticPreview && ResolveMediaEntry(SaverSetting.Build_StaticImage);
}

void LoadSaverSettings(std::vector<DroppedEntry>* dropped)
{
    platform::Rng().Randomize();
    InitSettingsPaths();
    ReadSettings();
    LoadMediaList(SettingsIni, "Pictures", SaverSetting.PictureList,
                  SaverSetting.FolderScan ? FolderEntries::PictureTree : FolderEntries::Pictures, dropped);
    LoadMediaList(SettingsIni, "Music", SaverSetting.MusicList, FolderEntries::Kept, dropped);
    if (SaverSetting.ImageSequence == 2)
        ShuffleList(SaverSetting.PictureList);
}
