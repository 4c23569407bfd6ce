#pragma once
// Whole sections cut out of the text of an INI file, for a tool that replaces them: every
// section of a name goes (a file may hold a name twice), its header and every line up to
// the next header. The rest stays byte for byte, line breaks and comments included.
#include <initializer_list>
#include <string>
#include <string_view>

namespace config {

// The text less every section whose name (compared without regard to ASCII case) is one
// of names.
std::string WithoutSections(std::string_view text, std::initializer_list<std::string_view> names);

}  // namespace config
