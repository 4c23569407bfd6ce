/*
 * Places the program as a saver and checks names before they go into a settings file. Program and
 * link checks return an empty text on success or a reason, then PlaceSaverLink makes a symlink
 * named after the saver. MediaKey and MediaKeyRefusal keep a path readable as a key.
 */
#include "tools/saver_link.h"

#include <algorithm>
#include <system_error>
#include <unistd.h>

#include "config/text_encoding.h"

namespace fs = std::filesystem;

// The path comes from /proc/self/exe. If that cannot be read, the bare name "imagesaver" is
// returned.
fs::path DefaultProgram()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path("imagesaver") : self.parent_path() / "imagesaver";
}

// The path is made absolute even when refused, so the message names the full path.
std::string ProgramRefusal(fs::path& program)
{
    std::error_code ec;
    program = fs::absolute(program, ec);
    if (ec || access(program.c_str(), X_OK) != 0)
        return "no program at " + program.string() + " (build imagesaver, or name it with --program)";
    return {};
}

// symlink_status does not follow links, so even a dangling link counts as replaceable.
std::string SaverLinkRefusal(const fs::path& link)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(link, ec);
    if (!fs::exists(status) || fs::is_symlink(status))
        return {};
    return link.string() + " exists and is not a link: not replaced";
}

// Only a link is removed first, so anything else in the way makes create_symlink throw.
void PlaceSaverLink(const fs::path& program, const fs::path& link)
{
    if (fs::is_symlink(fs::symlink_status(link)))
        fs::remove(link);
    fs::create_symlink(program, link);
}

// "a=b" becomes "a**b", and the search resumes two bytes on, past the inserted pair.
std::string MediaKey(std::string path)
{
    for (size_t at = path.find('='); at != std::string::npos; at = path.find('=', at + 2))
        path.replace(at, 1, "**");
    return path;
}

std::string MediaKeyRefusal(const std::string& path)
{
    if (!FitsOneLine(path))
        return "its name holds a line break";
    if (!config::IsValidUtf8(path))
        return "its name is not UTF-8, which a settings file cannot hold beside other names";
    if (path.find("**") != std::string::npos || path.find("*=") != std::string::npos)
        return "its name holds \"**\" or \"*=\", which a settings file reads as \"=\"";
    return {};
}

bool IsSaverName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           FitsOneLine(name) && config::IsValidUtf8(name);
}

bool FitsOneLine(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; });
}

// "demo/" normalizes to a path ending in a slash with an empty filename, and parent_path drops
// that slash. A root such as "/" has no relative path and stays as it is.
fs::path AbsoluteFolder(const std::string& argument)
{
    std::error_code ec;
    fs::path folder = fs::absolute(argument, ec).lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path())
        folder = folder.parent_path();
    return folder;
}
