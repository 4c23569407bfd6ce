#include "config/media_sources.h"

#include <algorithm>
#include <unordered_set>

#include "base/ascii.h"
#include "base/file_extension.h"
#include "config/folder_scan.h"
#include "config/folders.h"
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

// The paths a list holds, compared without regard to case, kept as the list grows so that
// each folder checks against it in constant time.
class ListedPaths {
public:
    bool Add(const std::string& path) { return m_paths.insert(LowerAscii(path)).second; }
    // Appends the paths not listed yet.
    void Append(std::vector<std::string> paths, std::vector<std::string>& List)
    {
        for (std::string& path : paths) {
            if (Add(path))
                List.push_back(std::move(path));
        }
    }

private:
    std::unordered_set<std::string> m_paths;
};

void AddFolderPictures(const std::string& Folder, std::vector<std::string>& List, ListedPaths& listed)
{
    // One pass over the folder; the names go to the group of the first pattern they match.
    std::vector<std::string> names;
    ListFiles(Folder, "*", names, true);
    struct Named {
        size_t group;
        std::string key;  // the name with ASCII letters folded
        std::string name;
    };
    std::vector<Named> pictures;
    for (std::string& name : names) {
        for (size_t g = 0; g < std::size(kFolderPicturePatterns); ++g) {
            if (MatchesWildcard(name, kFolderPicturePatterns[g])) {
                pictures.push_back({g, LowerAscii(name), std::move(name)});
                break;
            }
        }
    }
    std::sort(pictures.begin(), pictures.end(), [](const Named& a, const Named& b) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    for (Named& p : pictures) {
        std::string path = Folder + p.name;
        if (listed.Add(path))
            List.push_back(std::move(path));
    }
}

// The positions 0..n-1 not taken yet, as a Fenwick tree of ones: TakeNth(k) finds and
// removes the k-th remaining position (0-based) in O(log n).
class RemainingIndex {
public:
    explicit RemainingIndex(size_t n) : m_tree(n + 1, 0)
    {
        for (size_t i = 1; i <= n; ++i) {
            m_tree[i] += 1;
            if (const size_t parent = i + (i & (~i + 1)); parent <= n)
                m_tree[parent] += m_tree[i];
        }
        m_top = 1;
        while (m_top * 2 <= n)
            m_top *= 2;
    }
    size_t TakeNth(size_t k)
    {
        // Descend from the highest power of two: pos ends as the last position whose
        // prefix count is <= k, so pos + 1 (1-based) is the wanted one.
        size_t pos = 0;
        for (size_t step = m_top; step > 0; step /= 2) {
            if (pos + step < m_tree.size() && m_tree[pos + step] <= k) {
                pos += step;
                k -= m_tree[pos];
            }
        }
        for (size_t i = pos + 1; i < m_tree.size(); i += i & (~i + 1))
            --m_tree[i];
        return pos;
    }

private:
    std::vector<uint32_t> m_tree;
    size_t m_top = 0;
};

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
                   FolderEntries folders, std::vector<DroppedEntry>* dropped)
{
    std::vector<std::string> keys = ini.ReadSection(Section);
    List.clear();
    ListedPaths listed;
    FileTreeScans trees;                          // FolderScan=1
    std::unordered_set<std::string> ownPictures;  // the real folders that gave their own pictures
    auto drop = [&](const std::string& key, std::string reason) {
        if (dropped)
            dropped->push_back({Section, key, std::move(reason)});
    };
    for (const std::string& key : keys) {
        std::string entry = key;
        if (!ResolveMediaEntry(entry)) {
            drop(key, entry.empty() ? "empty entry" : entry.back() == PathDelim ? "no such folder" : "no such file");
            continue;
        }
        if (!ini.ReadBool(Section, key, true)) {
            drop(key, "switched off (=0)");
            continue;
        }
        if (folders != FolderEntries::Kept && DirectoryExists(entry)) {
            // A folder is read once, however it is spelled: another entry for it (or, in a
            // tree, for a folder inside it) would cost a whole walk and list nothing new.
            const bool tree = folders == FolderEntries::PictureTree;
            const std::string real = tree ? std::string() : RealFolder(entry);
            if (tree ? trees.Walked(entry) : !real.empty() && !ownPictures.insert(real).second) {
                drop(key, tree ? "the same folder as an earlier entry, or inside one, read already"
                               : "the same folder as an earlier entry, read already");
                continue;
            }
            const size_t before = List.size();
            if (tree)
                listed.Append(trees.Scan(entry, HasPictureExtension), List);
            else
                AddFolderPictures(entry, List, listed);
            if (List.size() == before)
                drop(key, folders == FolderEntries::PictureTree
                              ? "no picture in the folder or its subfolders, or all of them listed already"
                              : "no .jpg, .gif or .bmp file in the folder itself, or all of them listed already"
                                " (FolderScan=1 takes every readable format, subfolders too)");
            continue;
        }
        if (dropped && folders != FolderEntries::Kept && !ExtractFileExt(entry).empty() &&
            !HasPictureExtension(entry) && FileExists(entry))
            drop(key, "unknown extension: listed, but the show cannot read it");
        listed.Add(entry);
        List.push_back(entry);
    }
}

void LoadMediaList(const config::IniFile& ini, const std::string& Section, std::vector<std::string>& List,
                   bool expandFolders)
{
    LoadMediaList(ini, Section, List, expandFolders ? FolderEntries::Pictures : FolderEntries::Kept);
}

void AddFolderPictures(const std::string& Folder, std::vector<std::string>& List)
{
    ListedPaths listed;
    for (const std::string& path : List)
        listed.Add(path);
    AddFolderPictures(Folder, List, listed);
}

void ShuffleList(std::vector<std::string>& List)
{
    platform::Random& rng = platform::Rng();
    rng.Randomize();
    // The draw is an index among the entries still in the list, in their order, as if
    // each pick were erased from it; a Fenwick tree finds that entry in O(log n).
    const size_t n = List.size();
    std::vector<std::string> shuffled;
    shuffled.reserve(n);
    RemainingIndex remaining(n);
    for (size_t left = n; left > 0; --left) {
        const auto index = static_cast<size_t>(rng.Next(static_cast<int32_t>(left)));
        shuffled.push_back(std::move(List[remaining.TakeNth(index)]));
    }
    List = std::move(shuffled);
}

