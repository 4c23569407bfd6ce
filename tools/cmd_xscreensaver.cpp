// imagesaver-tool xscreensaver: lists a saver in ~/.xscreensaver's programs list, where
// xscreensaver's settings offer it, or takes it out again (--remove).
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "tools/command.h"
#include "tools/xscreensaver_programs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "xscreensaver <saver> [--remove]\n"
    "                       lists the saver in ~/.xscreensaver's programs, or takes it out";

int RunXscreensaver(const std::vector<std::string>& args)
{
    std::string saverArg;
    bool remove = false;
    for (const std::string& a : args) {
        if (a == "--remove")
            remove = true;
        else if (!a.empty() && a[0] != '-' && saverArg.empty())
            saverArg = a;
        else
            return ToolUsageError("xscreensaver", "unexpected argument '" + a + "'");
    }
    if (saverArg.empty())
        return ToolUsageError("xscreensaver", "takes the saver (the link named after it)");
    // The link's own path: the saver is known by it, not by the program it leads to.
    std::error_code ec;
    const fs::path saver = fs::absolute(saverArg, ec).lexically_normal();
    if (!remove && (ec || access(saver.c_str(), X_OK) != 0))
        return ToolFailed("xscreensaver", "no saver program at " + saver.string());
    try {
        xscreensaver::ListSaver(saver, remove);
    } catch (const std::exception& error) {
        return ToolFailed("xscreensaver", error.what());
    }
    return 0;
}

const ToolCommandRegistration kXscreensaver({"xscreensaver", kUsage, RunXscreensaver});

}  // namespace
