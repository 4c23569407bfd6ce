// libFuzzer target: arbitrary bytes as a saver's settings file, read as the show and the
// dialog read it: every key of the record, the picture and music lists, and the caption and
// effect sections. A crash, a sanitizer report, a hang or memory without bound is a finding.
//
// Picture folders are expanded as the show expands them (their whole tree with
// FolderScan=1), over one small tree the target makes at kTree: the seeds name it, so that
// the fuzzer reaches the scan with the folder under other spellings. An input that names a
// folder outside that tree ("/", "//", "/tmp/..") is skipped: the show would walk this
// machine's whole disk, as asked, at the cost of what the disk holds, not of the input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "config/effect_list.h"
#include "config/media_sources.h"
#include "config/settings.h"

namespace {

constexpr const char* kTree = "/tmp/imagesaver-fuzz-tree";

void MakeTree()
{
    namespace fs = std::filesystem;
    for (const char* file : {"pics/a.jpg", "pics/b.GIF", "pics/c.bmp", "pics/d.png", "pics/sub/e.jpg",
                             "pics/sub/deeper/f.webp", "pics/sub/deeper/g.txt", "pics/other/h.jpeg"}) {
        const fs::path path = fs::path(kTree) / file;
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        if (!fs::exists(path, error))
            std::ofstream(path) << "x";
    }
}

// True when every folder the picture list names lies inside kTree (or does not exist).
bool FoldersStayInTree()
{
    namespace fs = std::filesystem;
    for (const std::string& key : SettingsIni.ReadSection("Pictures")) {
        std::error_code error;
        const fs::path path = fs::weakly_canonical(fs::path(key), error);
        if (error || !fs::is_directory(path, error))
            continue;
        const std::string real = path.string();
        if (real.compare(0, std::string_view(kTree).size(), kTree) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Relative folder names are taken inside the tree.
    static const bool made = (MakeTree(), std::filesystem::current_path(kTree), true);
    (void)made;
    ProgramFolder = "/nonexistent-saver-folder/";
    InstallFolder = "/nonexistent-install-folder/";
    SettingsIni.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!FoldersStayInTree())
        return 0;
    SaverSetting = TSaverSetting();
    ReadSettings();
    LoadMediaList(SettingsIni, "Pictures", SaverSetting.PictureList,
                  SaverSetting.FolderScan ? FolderEntries::PictureTree : FolderEntries::Pictures);
    LoadMediaList(SettingsIni, "Music", SaverSetting.MusicList, false);
    for (const std::string& key : SettingsIni.ReadSection("captions"))
        SettingsIni.ReadValue("captions", key);
    for (const std::string& key : SettingsIni.ReadSection("effects"))
        ParseEffectList(SettingsIni.ReadString("effects", key, ""));
    return 0;
}
