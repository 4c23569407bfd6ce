#pragma once
// A photo tree as one picture list: every file of a readable format in a folder and all
// its subfolders, in path order without regard to case. Symbolic links are taken only
// when they stay inside the tree, and nothing is listed twice, so a link back to a parent
// or a link to a whole disk elsewhere cannot make the list endless or huge.
#include <string>
#include <vector>

// The files under folder whose path take accepts, each as folder (ending in "/") + its
// relative path. A subfolder that cannot be read gives nothing.
std::vector<std::string> ScanFileTree(const std::string& folder, bool (*take)(const std::string& path));

// The pictures under folder: ScanFileTree with HasPictureExtension.
std::vector<std::string> ScanPictureTree(const std::string& folder);

// True when the file's extension (any case) is one the picture decoders are registered for.
bool HasPictureExtension(const std::string& fileName);
