/*
 * Provides string, file-name and folder helpers shared by the settings and dialog code. Path
 * splitting works on the last PathDelim. The filesystem checks use the error_code overloads, so a
 * failure gives false or a shorter list instead of an exception. The program file name lives in
 * one function-local static: SetProgramFileName fills it, ProgramFileName falls back to
 * /proc/self/exe while it is still empty, and GetProgramFolder derives from it.
 */
#include "config/utils.h"

#include <filesystem>
#include <system_error>

#include "base/ascii.h"
#include "base/file_extension.h"

namespace fs = std::filesystem;

namespace {

std::string& ProgramFileSlot()
{
    static std::string name;
    return name;
}

}  // namespace

int32_t PosNoCase(std::string_view needle, std::string_view text)
{
    if (needle.empty())
        return 0;
    // Both strings are lowered whole before the search, so PosNoCase("SCR", "a.scr") finds index 2
    // and returns 3.
    size_t pos = LowerAscii(text).find(LowerAscii(needle));
    if (pos == std::string::npos)
        return 0;
    return static_cast<int32_t>(pos + 1);
}

std::string RemoveChars(std::string_view text, std::string_view chars)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (chars.find(c) == std::string_view::npos)
            out += c;
    }
    return out;
}

std::string ExtractFileName(std::string_view path)
{
    size_t slash = path.rfind(PathDelim);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path)
{
    size_t slash = path.rfind(PathDelim);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNameWithoutExt(std::string_view path)
{
    std::string name = ExtractFileName(path);
    std::string ext = ExtractFileExt(name);
    if (ext.empty())
        return name;
    return name.substr(0, name.find(ext));
}

std::string SaverNameOf(std::string_view programFile)
{
    std::string name = ExtractFileName(programFile);
    constexpr std::string_view kScr = ".scr";
    // Only the last four characters are compared. A name that is exactly ".scr" is kept whole,
    // since its size must exceed four.
    if (name.size() > kScr.size() && PosNoCase(kScr, std::string_view(name).substr(name.size() - kScr.size())) == 1)
        name.resize(name.size() - kScr.size());
    return name;
}

bool IsAbsolutePath(std::string_view path)
{
    return !path.empty() && path.front() == PathDelim;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

void SetProgramFileName(const std::string& path)
{
    ProgramFileSlot() = path;
}

std::string RealProgramFile()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::string ProgramFileName()
{
    std::string& name = ProgramFileSlot();
    // An empty slot is filled on first use. If /proc/self/exe cannot be read, the slot stays empty
    // and is tried again on the next call.
    if (name.empty())
        name = RealProgramFile();
    return name;
}

std::string GetProgramFolder()
{
    return ExtractFilePath(ProgramFileName());
}

std::string GetDisplayName(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec))
        return path;
    return ExtractFileName(path);
}

bool MatchesWildcard(std::string_view name, std::string_view pattern)
{
    // Iterative matcher with one backtrack point for the last "*": linear in practice,
    // never exponential on hostile patterns.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    // For example, name "ab.jpg" with pattern "*.jpg": the star is recorded with starN 0, and '.'
    // fails against 'a' and then 'b', each time restarting one character later. At n = 2 ".jpg"
    // matches to the end.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Backtrack: the last star absorbs one more character of name, and the pattern is
            // retried from just after that star.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc" matches "abc*".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void ListFiles(std::string folder, std::string_view pattern, std::vector<std::string>& list, bool withExtension)
{
    list.clear();
    if (folder.empty() || folder.back() != PathDelim)
        folder += PathDelim;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // increment(ec) ends the loop on a read error; the names listed so far stay in list and
    // nothing is thrown.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read counts as not a regular file and is skipped.
        if (!it->is_regular_file(typeError))
            continue;
        std::string name = it->path().filename().string();
        if (!MatchesWildcard(name, pattern))
            continue;
        if (!withExtension) {
            // The cut is at the last dot, so "a.b.jpg" is listed as "a.b".
            size_t dot = name.rfind('.');
            if (dot != std::string::npos)
                name.resize(dot);
        }
        list.push_back(std::move(name));
    }
}
