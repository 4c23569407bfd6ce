#pragma once
// A file's extension, the one rule for every layer: the part of the file name (after the
// last "/") from its last "." on, dot included ("a.b.JPG" gives ".JPG", "notes." gives
// ".", a name without a dot gives ""). A leading dot counts too: ".mp3" is an MP3 file,
// as it was on the platform.
#include <string>
#include <string_view>

inline std::string ExtractFileExt(std::string_view path)
{
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}
