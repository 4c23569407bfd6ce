#pragma once
// A photo tree as one picture list: every file of a readable format in a folder and all
// its subfolders, in path order without regard to case. Symbolic links are taken only
// when they stay inside the tree, and nothing is listed twice, so a link back to a parent
// or a link to a whole disk elsewhere cannot make the list endless or huge.
#include <string>
#include <unordered_set>
#include <vector>

// The files under folder whose path take accepts, each as folder (ending in "/") + its
// relative path. A subfolder that cannot be read gives nothing.
std::vector<std::string> ScanFileTree(const std::string& folder, bool (*take)(const std::string& path));

// The scans of one list: a real folder is walked once however many entries reach it (other
// spellings such as "a//b/" or "a/./b/", links, a subfolder of a tree walked already), and
// a file is listed once however many paths lead to it. So the cost of a list follows the
// folders it really names, not the number of ways it names them.
class FileTreeScans {
public:
    // ScanFileTree, less the folders walked and the files listed by earlier scans.
    std::vector<std::string> Scan(const std::string& folder, bool (*take)(const std::string& path));
    // Whether an earlier scan walked folder (links resolved), as its root or inside a tree.
    bool Walked(const std::string& folder) const;

private:
    std::unordered_set<std::string> m_walkedFolders;  // real paths
    std::unordered_set<std::string> m_listedFiles;    // real paths
};

// The folder with links, "." and ".." resolved; empty when it cannot be resolved.
std::string RealFolder(const std::string& folder);

// True when the file's extension (any case) is one the picture decoders are registered for.
bool HasPictureExtension(const std::string& fileName);
