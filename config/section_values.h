#pragma once
// The values of one section of the settings file, read once with the settings and looked
// up by key as the file itself looks keys up: blanks around the key do not count, ASCII
// case does not count, and of two keys of one name the first wins.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "config/ini_file.h"

class SectionValues {
public:
    SectionValues() = default;
    // Every key of the first section of that name in ini, with its value.
    SectionValues(const config::IniFile& ini, std::string_view section);

    // The value of key, or nothing when the section has no such key.
    std::optional<std::string> Find(std::string_view key) const;
    bool Empty() const { return m_values.empty(); }

private:
    std::unordered_map<std::string, std::string> m_values;  // by the key folded to lower case
};
