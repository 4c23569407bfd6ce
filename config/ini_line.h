#pragma once
// One line of an INI file as the profile functions read it: a section header, a key line
// or anything else, with blanks trimmed and a quoted value unquoted. Shared by the reader,
// the look-ups and the writer of IniFile; internal to config/.
#include <string_view>

namespace config::ini_line {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

inline std::string_view Unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// What one line of the file is, as views into the line.
struct ParsedLine {
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;   // trimmed section name or key
    std::string_view value;  // trimmed, unquoted value of a key line
};

inline ParsedLine ParseLine(std::string_view line)
{
    std::string_view t = Trim(line);
    if (!t.empty() && t.front() == '[') {
        t.remove_prefix(1);
        const size_t close = t.rfind(']');
        if (close != std::string_view::npos)
            t = t.substr(0, close);
        return {ParsedLine::Section, Trim(t), {}};
    }
    if (!t.empty() && t.front() != ';') {
        const size_t eq = t.find('=');
        if (eq != std::string_view::npos) {
            const std::string_view key = Trim(t.substr(0, eq));
            if (!key.empty())
                return {ParsedLine::Key, key, Unquote(Trim(t.substr(eq + 1)))};
        }
    }
    return {};
}

inline bool IsBlankLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return Trim(line).empty();
}

}  // namespace config::ini_line
