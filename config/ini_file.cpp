// Reading an INI file: its bytes taken as they are, the encoding and line break found, and
// the first section of each name and the first key of each name in it indexed. The
// look-ups are in ini_file_lookup.cpp, the edits and the writing in ini_file_write.cpp.
#include "config/ini_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "config/ini_line.h"
#include "config/text_encoding.h"

namespace config {

using namespace ini_line;

bool IniFile::Load(const std::string& fileName)
{
    namespace fs = std::filesystem;
    m_fileName = fileName;
    LoadFromBytes({});
    std::error_code ec;
    const fs::file_status status = fs::status(fileName, ec);
    if (!fs::exists(status))
        return false;  // a missing file reads as empty and may be created by Flush
    // A file that exists but cannot be read whole must never be replaced by what little we
    // know of it: Flush refuses until it has been read.
    const auto refuse = [this](std::string reason) {
        m_unreadable = true;
        m_loadError = std::move(reason);
        return false;
    };
    if (!fs::is_regular_file(status))
        return refuse("not a file");
    const uintmax_t size = fs::file_size(fileName, ec);
    if (ec)
        return refuse(ec.message());
    if (size > kMaxFileSize)
        return refuse("larger than " + std::to_string(kMaxFileSize >> 20) + " MB");
    errno = 0;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return refuse(errno ? std::strerror(errno) : "cannot be opened");
    // One buffer of the file's size, read at once: no growth, no second copy.
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()) || in.peek() != std::ifstream::traits_type::eof())
        return refuse("changed while being read");
    Adopt(std::move(bytes));
    return true;
}

void IniFile::LoadFromBytes(std::string_view bytes)
{
    Adopt(std::string(bytes));
}

void IniFile::Adopt(std::string bytes)
{
    m_unreadable = false;
    m_loadError.clear();
    m_sections.clear();
    m_sectionSlots.clear();
    m_keySlots.clear();
    m_keyCount = 0;
    m_edits.clear();
    m_groups = 0;
    if (bytes.size() >= kEdited) {  // beyond what the line references can address
        m_text.clear();
        m_unreadable = true;
        return;
    }
    m_bom = bytes.size() >= 3 && std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF";
    if (m_bom)
        bytes.erase(0, 3);
    m_encoding = IsValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
    if (m_encoding == Encoding::Windows1252)
        m_bom = false;
    m_text = std::move(bytes);
    const size_t firstBreak = m_text.find('\n');
    m_newline = (firstBreak != std::string::npos && firstBreak > 0 && m_text[firstBreak - 1] == '\r') ? "\r\n" : "\n";
    Index();
}

void IniFile::Index()
{
    uint32_t open = kNone;  // the first-of-its-name section whose lines are running
    const size_t size = m_text.size();
    for (size_t start = 0; start < size;) {
        const size_t end = m_text.find('\n', start);
        const size_t next = end == std::string::npos ? size : end + 1;
        const ParsedLine line = ParseLine(LineAt(static_cast<uint32_t>(start)));
        if (line.kind == ParsedLine::Section) {
            if (open != kNone)
                m_sections[open].bodyEnd = static_cast<uint32_t>(start);
            open = kNone;
            // A repeated section is never read: the first of a name wins.
            if (FindSection(line.name) == kNone) {
                AddSection({static_cast<uint32_t>(start), static_cast<uint32_t>(next), static_cast<uint32_t>(size), 0});
                open = static_cast<uint32_t>(m_sections.size() - 1);
            }
        } else if (line.kind == ParsedLine::Key && open != kNone && !FindKey(open, line.name)) {
            AddKey(open, static_cast<uint32_t>(start));
        }
        start = next;
    }
}

std::string_view IniFile::LineAt(uint32_t reference) const
{
    if (reference & kEdited)
        return m_edits[reference & ~kEdited].text;
    size_t end = m_text.find('\n', reference);
    if (end == std::string::npos)
        end = m_text.size();
    std::string_view line(m_text.data() + reference, end - reference);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// A key line's name, read up to its "=" without looking for the end of its value.
std::string_view IniFile::KeyNameAt(uint32_t reference) const
{
    if (reference & kEdited)
        return ParseLine(LineAt(reference)).name;
    const std::string_view rest = std::string_view(m_text).substr(reference);
    return Trim(rest.substr(0, rest.find('=')));
}

std::optional<std::string> IniFile::InFileEncoding(std::string_view utf8) const
{
    if (m_encoding == Encoding::Utf8)
        return std::string(utf8);
    std::string bytes = Utf8ToWindows1252(utf8);
    if (Windows1252ToUtf8(bytes) != utf8)
        return std::nullopt;  // no name of the file can be spelled like this one
    return bytes;
}

std::string IniFile::FromFileEncoding(std::string_view bytes) const
{
    return m_encoding == Encoding::Utf8 ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

}  // namespace config
