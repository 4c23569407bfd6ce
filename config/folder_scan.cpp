#include "config/folder_scan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "base/ascii.h"
#include "config/utils.h"
#include "imaging/format_registry.h"

namespace fs = std::filesystem;

namespace {

bool InsideTree(const fs::path& canonical, const std::string& root)
{
    const std::string p = canonical.string();
    return p == root || (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/');
}

struct Found {
    std::string path;    // as listed: the folder as given + the relative path
    std::string sortKey; // path with ASCII letters folded
    std::string real;    // the file it is, links resolved
    bool link;
};

}  // namespace

bool HasPictureExtension(const std::string& fileName)
{
    const std::string ext = imaging::PictureExtension(fileName);
    return !ext.empty() && imaging::FindPictureFormat(ext) != nullptr;
}

std::vector<std::string> ScanFileTree(const std::string& folder, bool (*take)(const std::string& path))
{
    return FileTreeScans().Scan(folder, take);
}

std::string RealFolder(const std::string& folder)
{
    std::error_code ec;
    std::string real = fs::canonical(folder, ec).string();
    return ec ? std::string() : real;
}

bool FileTreeScans::Walked(const std::string& folder) const
{
    const std::string real = RealFolder(folder);
    return !real.empty() && m_walkedFolders.contains(real);
}

std::vector<std::string> FileTreeScans::Scan(const std::string& folder, bool (*take)(const std::string& path))
{
    const std::string Folder = folder.empty() || folder.back() == PathDelim ? folder : folder + PathDelim;
    std::string root = RealFolder(Folder);
    if (root.empty() || !m_walkedFolders.insert(root).second)
        return {};
    if (root == "/")
        root.clear();  // every path is inside, and root + "/" + name stays one slash
    std::vector<Found> found;
    // Real folders only: a link to a folder inside the tree leads where this walk goes
    // anyway, and one that leads out of it is not followed.
    std::error_code ec;
    fs::recursive_directory_iterator it(Folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const fs::directory_entry& entry = *it;
        const bool link = entry.is_symlink(typeError);
        // The walk goes through real folders only, so an entry that is no link is root +
        // its relative path.
        const std::string path = entry.path().string();
        if (!link && entry.is_directory(typeError)) {
            if (!m_walkedFolders.insert(root + "/" + path.substr(Folder.size())).second)
                it.disable_recursion_pending();  // an earlier scan listed what lies in it
            continue;
        }
        if (!link && !entry.is_regular_file(typeError))
            continue;
        if (!take(path))
            continue;
        std::string real = root + "/" + path.substr(Folder.size());
        if (link) {
            const fs::path target = fs::canonical(entry.path(), typeError);
            if (typeError || !InsideTree(target, root) || !fs::is_regular_file(target, typeError))
                continue;
            real = target.string();
        }
        found.push_back({path, LowerAscii(path), std::move(real), link});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.path < b.path;
    });
    // A file reached through a link as well as by its own name is listed once, under its
    // own name; one reached through two links, under the link that sorts first; one an
    // earlier scan listed, not again.
    std::vector<char> fresh(found.size(), 0);
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i].link)
            fresh[i] = m_listedFiles.insert(found[i].real).second;
    }
    std::vector<std::string> list;
    list.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        if (found[i].link ? m_listedFiles.insert(found[i].real).second : fresh[i])
            list.push_back(std::move(found[i].path));
    }
    return list;
}
