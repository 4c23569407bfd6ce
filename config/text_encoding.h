#pragma once
// The two encodings a settings file may be in: UTF-8, and Windows-1252 for a file that is
// not valid UTF-8 (as stored settings files written on a Western system are).
#include <string>
#include <string_view>

namespace config {

// Whether bytes are UTF-8 without overlong forms, surrogates or values above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);
std::string Utf8ToWindows1252(std::string_view text);  // unmappable characters become '?'

}  // namespace config
