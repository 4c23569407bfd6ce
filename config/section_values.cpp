/*
 * Reads one section of the settings file into a map keyed by the folded key: spaces and tabs are
 * trimmed and ASCII letters are lowered. Find folds its argument the same way before looking it
 * up.
 */
#include "config/section_values.h"

#include "base/ascii.h"

namespace {

std::string FoldedKey(std::string_view key)
{
    // A key that is empty or made only of blanks folds to the empty string.
    const size_t first = key.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = key.find_last_not_of(" \t");
    return LowerAscii(key.substr(first, last - first + 1));
}

}  // namespace

SectionValues::SectionValues(const config::IniFile& ini, std::string_view section)
{
    // When two keys fold alike, for example "Name" and " name ", emplace keeps the value of the
    // one listed first.
    for (const std::string& key : ini.ReadSection(section)) {
        // The file answers for the first key of a name; emplace keeps that one.
        if (std::optional<std::string> value = ini.ReadValue(section, key))
            m_values.emplace(FoldedKey(key), std::move(*value));
    }
}

std::optional<std::string> SectionValues::Find(std::string_view key) const
{
    const auto found = m_values.find(FoldedKey(key));
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}
