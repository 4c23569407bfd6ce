// Changing an INI file: edits anchored in the bytes as read, merged in when the text is
// made, and the text written through a temporary file that replaces the old one.
#include "config/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "config/ini_line.h"
#include "config/text_encoding.h"
#include "platform/file_ownership.h"
#include "platform/services.h"

namespace config {

using namespace ini_line;

namespace {

// What a line break (or a NUL, which ends a profile string) in a name or value becomes,
// so that written text stays on its one line.
std::string OneLine(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return out;
}

// Whether the user may change the file itself. Write permission on the folder is enough to
// replace a file by renaming another over it, so a file marked read-only would be replaced
// all the same; a file with no write permission for anybody counts as read-only for the
// administrator too, who could otherwise write any file.
bool MayWrite(const std::filesystem::path& file, std::filesystem::perms mode)
{
    using std::filesystem::perms;
    if ((mode & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none)
        return false;
    std::FILE* probe = std::fopen(file.c_str(), "r+b");  // opens for writing, changes nothing
    if (!probe)
        return false;
    std::fclose(probe);
    return true;
}

// The new text written into the file itself: not atomic, so only for a file whose owner or
// group a replacement could not keep.
bool WriteInPlace(const std::filesystem::path& file, const std::string& bytes)
{
    std::FILE* out = std::fopen(file.c_str(), "r+b");
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int failure = written ? 0 : errno;
    if (std::fclose(out) != 0 && written)
        failure = errno;
    std::error_code ec;
    if (failure == 0)
        std::filesystem::resize_file(file, bytes.size(), ec);
    if (ec)
        failure = ec.value();
    errno = failure;
    return failure == 0;
}

}  // namespace

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string sectionName(Trim(OneLine(section)));
    const std::string keyName(Trim(OneLine(key)));
    if (sectionName.empty() || keyName.empty() || keyName.front() == '[' || keyName.front() == ';' ||
        keyName.find('=') != std::string::npos)
        return false;
    const auto inFile = [this](std::string_view text) {
        return m_encoding == Encoding::Utf8 ? std::string(text) : Utf8ToWindows1252(text);
    };
    const std::string fileValue = inFile(OneLine(value));

    uint32_t index = FindSection(inFile(sectionName));
    if (index == kNone) {
        index = static_cast<uint32_t>(m_sections.size());
        const uint32_t end = static_cast<uint32_t>(m_text.size());
        m_edits.push_back({end, 0, index, "[" + inFile(sectionName) + "]"});
        AddSection({kEdited | static_cast<uint32_t>(m_edits.size() - 1), end, end, ++m_groups});
    }
    if (Slot* slot = FindKey(index, inFile(keyName))) {
        // Keep the key as the file spells it.
        std::string line = std::string(KeyNameAt(slot->ref)) + "=" + fileValue;
        if (slot->ref & kEdited) {
            m_edits[slot->ref & ~kEdited].text = std::move(line);
        } else {
            const uint32_t replaced = static_cast<uint32_t>(LineAt(slot->ref).size());
            m_edits.push_back({slot->ref, replaced, index, std::move(line)});
            slot->ref = kEdited | static_cast<uint32_t>(m_edits.size() - 1);
        }
        return true;
    }
    m_edits.push_back({InsertionPoint(m_sections[index]), 0, index, inFile(keyName) + "=" + fileValue});
    AddKey(index, kEdited | static_cast<uint32_t>(m_edits.size() - 1));
    return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::ToBytes() const
{
    // The edits in the order they go out: by place, a section of the file before sections
    // added after it, then in the order they were made.
    std::vector<uint32_t> order(m_edits.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        const Edit& x = m_edits[a];
        const Edit& y = m_edits[b];
        const uint32_t gx = m_sections[x.section].group, gy = m_sections[y.section].group;
        return x.anchor != y.anchor ? x.anchor < y.anchor : gx != gy ? gx < gy : a < b;
    });
    std::string out = m_bom ? "\xEF\xBB\xBF" : "";
    const size_t head = out.size();
    const auto lastLineBlank = [&out, head] {
        const std::string_view text = std::string_view(out).substr(head, out.size() - 1 - head);  // before the break
        const size_t lineBreak = text.rfind('\n');
        return IsBlankLine(lineBreak == std::string_view::npos ? text : text.substr(lineBreak + 1));
    };
    // Ends an unfinished last line (its "\r" may be waiting for its "\n").
    const auto endLine = [&out, head, this] {
        if (out.size() > head && out.back() != '\n')
            out += out.back() == '\r' ? "\n" : m_newline;
    };
    size_t cursor = 0;
    for (uint32_t i : order) {
        const Edit& edit = m_edits[i];
        out.append(m_text, cursor, edit.anchor - cursor);
        cursor = edit.anchor;
        if (edit.replaced != 0) {
            out += edit.text;
            cursor += edit.replaced;
            continue;
        }
        endLine();
        // An added section is set apart from the line before it by a blank line.
        if (m_sections[edit.section].header == (kEdited | i) && out.size() > head && !lastLineBlank())
            out += m_newline;
        out += edit.text;
        out += m_newline;
    }
    out.append(m_text, cursor);
    if (!m_edits.empty())
        endLine();
    return out;
}

// After the section's last non-blank line, so a blank line before the next section stays
// where it is. A section added in memory takes its keys at the end of the file.
uint32_t IniFile::InsertionPoint(const Section& section) const
{
    if (section.group != 0)
        return static_cast<uint32_t>(m_text.size());
    size_t pos = section.bodyEnd;
    while (pos > section.bodyBegin) {
        const size_t contentEnd = m_text[pos - 1] == '\n' ? pos - 1 : pos;
        const size_t lineBreak = contentEnd == 0 ? std::string::npos : m_text.rfind('\n', contentEnd - 1);
        const size_t start = lineBreak == std::string::npos ? 0 : lineBreak + 1;
        if (!IsBlankLine(std::string_view(m_text).substr(start, contentEnd - start)))
            break;
        pos = start;
    }
    return static_cast<uint32_t>(pos);
}

bool IniFile::Flush() const
{
    namespace fs = std::filesystem;
    if (m_fileName.empty() || m_unreadable)
        return false;
    std::error_code ec;
    fs::path target(m_fileName);
    // Replace the file a symbolic link points to, not the link.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (ec)
            return false;
        target = resolved;
    }
    const fs::file_status old = fs::status(target, ec);
    const bool exists = !ec && fs::exists(old);
    if (exists && !MayWrite(target, old.permissions())) {
        errno = EACCES;
        return false;
    }
    // The temporary file is new, made beside the target under a name nobody can guess and
    // never through an existing entry: in a folder others may write to, a fixed name could
    // be planted as a link to another file, which the write would then overwrite.
    const std::string bytes = ToBytes();
    fs::path temp;
    std::FILE* out = nullptr;
    std::random_device entropy;
    for (int attempt = 0; attempt < 16 && !out; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
        temp = target;
        temp.replace_filename("." + target.filename().string() + suffix);
        out = std::fopen(temp.c_str(), "wbx");
        if (!out) {
            const int refused = errno;
            if (!fs::exists(fs::symlink_status(temp, ec))) {
                errno = refused;
                return false;  // not a clash of names: the folder refuses the file
            }
        }
    }
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int failure = written ? 0 : errno;
    const bool closed = std::fclose(out) == 0;
    if (!closed && written)
        failure = errno;
    if (!written || !closed) {
        fs::remove(temp, ec);
        errno = failure;
        return false;
    }
    if (exists) {
        // The replacement takes the old file's mode, owner and group.
        fs::permissions(temp, old.permissions(), ec);
        platform::FileOwnership* files = platform::Services().files;
        if (files && !files->CopyOwnership(target.string(), temp.string())) {
            fs::remove(temp, ec);
            return WriteInPlace(target, bytes);
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        failure = ec.value();
        fs::remove(temp, ec);
        errno = failure;
        return false;
    }
    return true;
}

}  // namespace config
