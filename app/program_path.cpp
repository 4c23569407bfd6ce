/*
 * Works out the absolute path the program was started under from argv[0], searching PATH for a
 * bare name as a shell does; failures give an empty string.
 */
#include "app/program_path.h"

#include <unistd.h>

#include <filesystem>

namespace {

std::string Absolute(const std::filesystem::path& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // lexically_normal drops "." and ".." without following links.
    return ec ? std::string() : absolute.lexically_normal().string();
}

bool IsExecutableFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // The file must be regular too, so a directory of that name is skipped.
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string ProgramPathAsStarted(std::string_view argv0, const char* pathVariable)
{
    if (argv0.empty())
        return {};
    if (argv0.find('/') != std::string_view::npos)
        return Absolute(std::filesystem::path(argv0));
    if (!pathVariable)
        return {};
    const std::string_view path(pathVariable);
    size_t start = 0;
    // <= keeps a trailing ':' as one last empty entry: "/bin:" tries /bin, then ".".
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view folder = path.substr(start, end - start);
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : std::string(folder)) / std::string(argv0);
        if (IsExecutableFile(candidate))
            return Absolute(candidate);
        // After the last entry, end equals size, so start passes it and the loop ends.
        start = end + 1;
    }
    return {};
}
