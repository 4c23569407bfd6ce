#pragma once
// Integers as the settings file and the command line spell them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace config {

// Integer by the profile rules (see IniFile::ReadInteger); nothing when text is not one.
std::optional<int32_t> ParseProfileInteger(std::string_view text);
// Delphi's StrToInt: optional leading blanks, optional sign, decimal digits or "$"/"0x"
// hex digits; decimal must fit 32 bits, hex may use all 32 bits.
std::optional<int32_t> StrToInt(std::string_view text);

}  // namespace config
