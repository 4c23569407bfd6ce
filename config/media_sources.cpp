#include "config/media_sources.h"

#include <algorithm>
#include <unordered_set>

#include "config/settings.h"
#include "config/utils.h"
#include "platform/random.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::string out;
    size_t pos = 0, hit;
    while ((hit = text.find(from, pos)) != std::string::npos) {
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

// Prefixed forms whose file is checked after the prefix. Removed: the list keeps the path;
// kept: the list keeps the whole text, prefix included.
struct PrefixForm {
    const char* prefix;
    bool keepPrefix;
};
constexpr PrefixForm kPrefixForms[] = {
    {"(URL) ", false},
    {"(File) ", false},
    {"(Resource) ", true},
    {"(External) ", true},
};

constexpr const char* kFavorites = "(Favorites) ";

// The patterns a picture folder contributes, in the order they are listed.
constexpr const char* kFolderPicturePatterns[] = {"*.jpg", "*.gif", "*.bmp"};

MusicStarter& Starter()
{
    static MusicStarter starter;
    return starter;
}

MusicPlayerChoice& PlayerChoice()
{
    static MusicPlayerChoice choice;
    return choice;
}

}  // namespace

bool ResolveMediaEntry(std::string& Entry)
{
    ReplaceAll(Entry, "**", "=");
    if (Entry.empty())
        return false;
    if (Entry.find("://") != std::string::npos) {
        if (StartsWith(Entry, "(URL) "))
            Entry.erase(0, 6);
        return true;
    }
    if (Entry.back() == PathDelim) {
        if (DirectoryExists(Entry))
            return true;
        if (StartsWith(Entry, kFavorites))
            Entry.erase(0, std::string_view(kFavorites).size());
        return DirectoryExists(Entry);
    }
    for (const PrefixForm& form : kPrefixForms) {
        if (!StartsWith(Entry, form.prefix))
            continue;
        std::string path = Entry.substr(std::string_view(form.prefix).size());
        if (!form.keepPrefix)
            Entry = path;
        return FileExists(path);
    }
    if (FileExists(Entry))
        return true;
    const std::string name = ExtractFileName(Entry);
    for (const std::string& candidate : {InstallFolder + "sample/" + name, ProgramFolder + name}) {
        if (FileExists(candidate)) {
            Entry = candidate;
            return true;
        }
    }
    return false;
}

void LoadMediaList(const config::IniFile& ini, const std::string& Section, std::vector<std::string>& List,
                   bool expandFolders)
{
    std::vector<std::string> keys = ini.ReadSection(Section);
    List.clear();
    for (const std::string& key : keys) {
        std::string entry = key;
        if (!ResolveMediaEntry(entry))
            continue;
        if (!ini.ReadBool(Section, key, true))
            continue;
        if (expandFolders && DirectoryExists(entry))
            AddFolderPictures(entry, List);
        else
            List.push_back(entry);
    }
}

void AddFolderPictures(const std::string& Folder, std::vector<std::string>& List)
{
    std::unordered_set<std::string> listed;
    for (const std::string& path : List)
        listed.insert(config::LowerAscii(path));
    std::vector<std::string> names;
    for (const char* pattern : kFolderPicturePatterns) {
        ListFiles(Folder, pattern, names, true);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            std::string la = config::LowerAscii(a), lb = config::LowerAscii(b);
            return la != lb ? la < lb : a < b;
        });
        for (const std::string& name : names) {
            std::string path = Folder + name;
            if (listed.insert(config::LowerAscii(path)).second)
                List.push_back(std::move(path));
        }
    }
}

void ShuffleList(std::vector<std::string>& List)
{
    platform::Random& rng = platform::Rng();
    rng.Randomize();
    std::vector<std::string> shuffled;
    shuffled.reserve(List.size());
    while (!List.empty()) {
        auto index = static_cast<size_t>(rng.Next(static_cast<int32_t>(List.size())));
        shuffled.push_back(std::move(List[index]));
        List.erase(List.begin() + static_cast<std::ptrdiff_t>(index));
    }
    List = std::move(shuffled);
}

void SetMusicStarter(MusicStarter starter)
{
    Starter() = std::move(starter);
}

void SetMusicPlayerChoice(MusicPlayerChoice choice)
{
    PlayerChoice() = std::move(choice);
}

void NotifyMusicPlayerChoice(bool mediaPlayerMp3)
{
    if (PlayerChoice())
        PlayerChoice()(mediaPlayerMp3);
}

void StartBackgroundMusic()
{
    if (!SaverSetting.PlayMusic || SaverSetting.MusicList.empty())
        return;
    if (Starter())
        Starter()(SaverSetting.MusicList, SaverSetting.RandomMusic, SaverSetting.LoopMusic);
}
