#pragma once
// Who owns a file. Stands in for what the platform's ReplaceFile carries from the old file
// to its replacement: the settings file is written to a new file that is renamed over the
// old one, and without this the new file would belong to the writer and the writer's group.
#include <string>

namespace platform {

class FileOwnership {
public:
    virtual ~FileOwnership() = default;
    // Gives the file `copy` the owner, group and mode of the file `source`. False when the
    // system refuses (a group the caller is not in, another user's file); `copy` may then
    // have changed in part. GUI thread.
    virtual bool CopyOwnership(const std::string& source, const std::string& copy) = 0;
};

}  // namespace platform
