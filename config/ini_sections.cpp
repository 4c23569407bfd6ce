/*
 * Copies an INI text line by line, leaving out each section named in names: its header and every
 * line before the next header.
 */
#include "config/ini_sections.h"

#include <algorithm>

#include "base/ascii.h"
#include "config/ini_line.h"

namespace config {

std::string WithoutSections(std::string_view text, std::initializer_list<std::string_view> names)
{
    std::string out;
    out.reserve(text.size());
    bool cutting = false;
    for (size_t start = 0; start < text.size();) {
        const size_t lineBreak = text.find('\n', start);
        const size_t end = lineBreak == std::string_view::npos ? text.size() : lineBreak + 1;
        const std::string_view line = text.substr(start, end - start);
        const ini_line::ParsedLine parsed = ini_line::ParseLine(line);
        // Only a header changes the state, so lines before the first header are always kept, and a
        // later header can end the cut.
        if (parsed.kind == ini_line::ParsedLine::Section)
            cutting = std::any_of(names.begin(), names.end(),
                                  [&](std::string_view name) { return EqualsNoCase(parsed.name, name); });
        if (!cutting)
            out.append(line);
        start = end;
    }
    return out;
}

}  // namespace config
