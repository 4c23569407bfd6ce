/*
 * Writes a file whole or not at all. The text goes to a sibling named with ".imagesaver-new",
 * which is then renamed over the target. A failed write or rename removes the sibling and throws,
 * while folder-creation and permission errors are ignored.
 */
#include "tools/file_replace.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

void ReplaceFile(const fs::path& file, const std::string& text, std::optional<fs::perms> perms)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const fs::path temporary = file.string() + ".imagesaver-new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // The flush reports a full disk before the rename, so a short write never takes the
        // target's name.
        if (!out.flush()) {
            out.close();
            fs::remove(temporary, ec);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    if (perms)
        fs::permissions(temporary, *perms, ec);
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw std::runtime_error("cannot replace " + file.string());
    }
}
