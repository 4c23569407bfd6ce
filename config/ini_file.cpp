#include "config/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <iterator>
#include <system_error>

namespace config {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string Unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return std::string(v.substr(1, v.size() - 2));
    return std::string(v);
}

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

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1 controls of the same
// number so that they survive a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at bytes[i]; returns its length, or 0 when it is not valid
// (overlong forms, surrogates and values above U+10FFFF included).
size_t DecodeUtf8(std::string_view bytes, size_t i, uint32_t& cp)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char c = b(i);
    size_t len;
    uint32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2; cp = c & 0x1F; min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3; cp = c & 0x0F; min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4; cp = c & 0x07; min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > bytes.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool ParseDigits(std::string_view digits, unsigned base, uint64_t limit, uint64_t& value)
{
    if (digits.empty())
        return false;
    value = 0;
    for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value * base + d;
        if (value > limit)
            return false;
    }
    return true;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    uint32_t cp;
    for (size_t i = 0; i < bytes.size();) {
        size_t len = DecodeUtf8(bytes, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c < 0xA0)
            AppendUtf8(out, kCp1252High[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    uint32_t cp;
    for (size_t i = 0; i < text.size();) {
        size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) {  // not produced by this class; keep the byte
            out += text[i++];
            continue;
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] == cp) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

std::optional<int32_t> StrToInt(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint64_t value;
    if (!text.empty() && text.front() == '$') {
        if (!ParseDigits(text.substr(1), 16, 0xFFFFFFFFu, value))
            return std::nullopt;
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (!ParseDigits(text.substr(2), 16, 0xFFFFFFFFu, value))
            return std::nullopt;
    } else {
        if (!ParseDigits(text, 10, negative ? 0x80000000u : 0x7FFFFFFFu, value))
            return std::nullopt;
        int64_t v = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
        return static_cast<int32_t>(v);
    }
    // Hex may use all 32 bits; the sign then applies to the 32-bit pattern.
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

std::optional<int32_t> ParseProfileInteger(std::string_view text)
{
    return StrToInt(text);
}

IniFile::Line IniFile::ParseLine(std::string text)
{
    Line line;
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '[') {
        line.isSection = true;
        t.remove_prefix(1);
        size_t close = t.rfind(']');
        if (close != std::string_view::npos)
            t = t.substr(0, close);
        line.name = std::string(Trim(t));
    } else if (!t.empty() && t.front() != ';') {
        size_t eq = t.find('=');
        if (eq != std::string_view::npos) {
            std::string_view key = Trim(t.substr(0, eq));
            if (!key.empty()) {
                line.isKey = true;
                line.name = std::string(key);
                line.value = Unquote(Trim(t.substr(eq + 1)));
            }
        }
    }
    line.text = std::move(text);
    return line;
}

bool IniFile::Load(const std::string& fileName)
{
    namespace fs = std::filesystem;
    m_fileName = fileName;
    m_unreadable = false;
    LoadFromBytes({});
    std::error_code ec;
    const fs::file_status status = fs::status(fileName, ec);
    if (!fs::exists(status))
        return false;  // a missing file reads as empty and may be created by Flush
    // A file that exists but cannot be read whole must never be replaced by what little we
    // know of it: Flush refuses until it has been read.
    m_unreadable = true;
    if (!fs::is_regular_file(status) || fs::file_size(fileName, ec) > kMaxFileSize || ec)
        return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    LoadFromBytes(bytes);
    m_unreadable = false;
    return true;
}

void IniFile::LoadFromBytes(std::string_view bytes)
{
    m_unreadable = false;
    m_lines.clear();
    m_indexValid = false;
    m_bom = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (m_bom)
        bytes.remove_prefix(3);
    std::string text;
    if (IsValidUtf8(bytes)) {
        m_encoding = Encoding::Utf8;
        text = std::string(bytes);
    } else {
        m_encoding = Encoding::Windows1252;
        m_bom = false;
        text = Windows1252ToUtf8(bytes);
    }
    size_t firstBreak = text.find('\n');
    m_newline = (firstBreak != std::string::npos && firstBreak > 0 && text[firstBreak - 1] == '\r') ? "\r\n" : "\n";
    m_finalNewline = text.empty() || text.back() == '\n';

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t len = end - start;
        if (len > 0 && text[start + len - 1] == '\r')
            --len;
        m_lines.push_back(ParseLine(text.substr(start, len)));
        start = end + 1;
    }
}

void IniFile::Reindex() const
{
    m_index.clear();
    SectionIndex* current = nullptr;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.isSection) {
            auto [it, fresh] = m_index.try_emplace(LowerAscii(line.name));
            if (fresh)
                it->second.header = i;
            // A repeated section is never read: the first of a name wins.
            current = fresh ? &it->second : nullptr;
        } else if (line.isKey && current) {
            current->keys.try_emplace(LowerAscii(line.name), i);
        }
    }
    m_indexValid = true;
}

const IniFile::SectionIndex* IniFile::FindSection(std::string_view section) const
{
    if (!m_indexValid)
        Reindex();
    auto it = m_index.find(LowerAscii(Trim(section)));
    return it == m_index.end() ? nullptr : &it->second;
}

const std::string* IniFile::FindValue(std::string_view section, std::string_view key) const
{
    const SectionIndex* s = FindSection(section);
    if (!s)
        return nullptr;
    auto it = s->keys.find(LowerAscii(Trim(key)));
    return it == s->keys.end() ? nullptr : &m_lines[it->second].value;
}

size_t IniFile::SectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < m_lines.size() && !m_lines[i].isSection)
        ++i;
    return i;
}

std::optional<std::string> IniFile::ReadValue(std::string_view section, std::string_view key) const
{
    const std::string* v = FindValue(section, key);
    if (!v)
        return std::nullopt;
    return *v;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const
{
    const std::string* v = FindValue(section, key);
    return v ? *v : def;
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const
{
    const std::string* v = FindValue(section, key);
    if (!v)
        return def;
    return ParseProfileInteger(*v).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    const SectionIndex* s = FindSection(section);
    if (!s)
        return keys;
    size_t end = SectionEnd(s->header);
    for (size_t i = s->header + 1; i < end; ++i) {
        if (m_lines[i].isKey)
            keys.push_back(m_lines[i].name);
    }
    return keys;
}

bool IniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return FindValue(section, key) != nullptr;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string sectionName(Trim(OneLine(section)));
    std::string keyName(Trim(OneLine(key)));
    if (sectionName.empty() || keyName.empty() || keyName.front() == '[' || keyName.front() == ';' ||
        keyName.find('=') != std::string::npos)
        return false;
    std::string lineText = keyName + "=" + OneLine(value);

    const SectionIndex* s = FindSection(sectionName);
    if (s) {
        auto it = s->keys.find(LowerAscii(keyName));
        if (it != s->keys.end()) {
            // Keep the key as the file spells it.
            Line& line = m_lines[it->second];
            line = ParseLine(line.name + "=" + OneLine(value));
        } else {
            // After the section's last non-blank line, so a blank line before the next
            // section stays where it is.
            size_t pos = SectionEnd(s->header);
            while (pos > s->header + 1 && Trim(m_lines[pos - 1].text).empty())
                --pos;
            m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(pos), ParseLine(lineText));
        }
    } else {
        if (!m_lines.empty() && !Trim(m_lines.back().text).empty())
            m_lines.push_back(ParseLine(""));
        m_lines.push_back(ParseLine("[" + sectionName + "]"));
        m_lines.push_back(ParseLine(lineText));
    }
    m_finalNewline = true;
    m_indexValid = false;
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
    std::string text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i].text;
        if (i + 1 < m_lines.size() || m_finalNewline)
            text += m_newline;
    }
    if (m_encoding == Encoding::Windows1252)
        return Utf8ToWindows1252(text);
    return m_bom ? "\xEF\xBB\xBF" + text : text;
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
    fs::file_status old = fs::status(target, ec);
    if (!ec && fs::exists(old))
        fs::permissions(temp, old.permissions(), ec);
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
