#include "config/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "platform/file_ownership.h"
#include "platform/services.h"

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

std::string_view Unquote(std::string_view v)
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

ParsedLine ParseLine(std::string_view line)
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

bool IsBlankLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return Trim(line).empty();
}

// A start value for the hashes chosen per process: a file cannot be made of names that
// all fall on one slot and turn every look-up into a walk through the table.
uint64_t HashSeed()
{
    static const uint64_t seed = (uint64_t{std::random_device{}()} << 32 | std::random_device{}()) | 1;
    return seed;
}

// FNV-1a over the ASCII-lower-cased bytes, so names equal without regard to case hash alike.
uint64_t HashNoCase(std::string_view s, uint64_t h = HashSeed())
{
    for (char c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    // The tables use the low bits, which FNV alone leaves depending on low bits only.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

uint32_t SectionHash(std::string_view name)
{
    return static_cast<uint32_t>(HashNoCase(name) >> 32);
}

uint32_t KeyHash(uint32_t section, std::string_view key)
{
    return static_cast<uint32_t>(HashNoCase(key, HashSeed() ^ (section * 0x9E3779B97F4A7C15ull)) >> 32);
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

// The section a key line belongs to: its edit says, or the file section whose lines hold
// it (sections are in file order, and added ones begin at the end of the text).
uint32_t IniFile::SectionOfKey(uint32_t reference) const
{
    if (reference & kEdited)
        return m_edits[reference & ~kEdited].section;
    const auto after = std::upper_bound(m_sections.begin(), m_sections.end(), reference,
                                        [](uint32_t offset, const Section& s) { return offset < s.bodyBegin; });
    return static_cast<uint32_t>(after - m_sections.begin()) - 1;
}

// Both tables are open addressing with linear probing, at most three quarters full,
// doubled when they would be more: a few words per name that matters, none per line. The
// hash kept in each slot spares the walk to the text for nearly every other name.
template <class Match>
IniFile::Slot* IniFile::Probe(std::vector<Slot>& table, uint32_t hash, Match match)
{
    if (table.empty())
        return nullptr;
    const size_t mask = table.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = table[i];
        if (slot.ref == kNone)
            return nullptr;
        if (slot.hash == hash && match(slot.ref))
            return &slot;
    }
}

void IniFile::Place(std::vector<Slot>& table, size_t count, Slot slot)
{
    const auto put = [&table](Slot s) {
        const size_t mask = table.size() - 1;
        size_t i = s.hash & mask;
        while (table[i].ref != kNone)
            i = (i + 1) & mask;
        table[i] = s;
    };
    if (count * 4 > table.size() * 3) {
        std::vector<Slot> old(std::max<size_t>(16, table.size() * 2));
        old.swap(table);
        for (const Slot& s : old) {
            if (s.ref != kNone)
                put(s);
        }
    }
    put(slot);
}

uint32_t IniFile::FindSection(std::string_view fileName) const
{
    const Slot* slot = Probe(m_sectionSlots, SectionHash(fileName), [&](uint32_t index) {
        return EqualsNoCase(ParseLine(LineAt(m_sections[index].header)).name, fileName);
    });
    return slot ? slot->ref : kNone;
}

IniFile::Slot* IniFile::FindKey(uint32_t section, std::string_view fileName) const
{
    return Probe(m_keySlots, KeyHash(section, fileName), [&](uint32_t line) {
        return EqualsNoCase(KeyNameAt(line), fileName) && SectionOfKey(line) == section;
    });
}

void IniFile::AddSection(Section section)
{
    m_sections.push_back(section);
    const uint32_t index = static_cast<uint32_t>(m_sections.size() - 1);
    Place(m_sectionSlots, m_sections.size(), {index, SectionHash(ParseLine(LineAt(section.header)).name)});
}

void IniFile::AddKey(uint32_t section, uint32_t line)
{
    Place(m_keySlots, ++m_keyCount, {line, KeyHash(section, KeyNameAt(line))});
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

std::optional<std::string> IniFile::ReadValue(std::string_view section, std::string_view key) const
{
    const std::optional<std::string> sectionName = InFileEncoding(Trim(section));
    const std::optional<std::string> keyName = InFileEncoding(Trim(key));
    if (!sectionName || !keyName)
        return std::nullopt;
    const uint32_t index = FindSection(*sectionName);
    const Slot* slot = index == kNone ? nullptr : FindKey(index, *keyName);
    if (!slot)
        return std::nullopt;
    return FromFileEncoding(ParseLine(LineAt(slot->ref)).value);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const
{
    return ReadValue(section, key).value_or(def);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const
{
    const std::optional<std::string> value = ReadValue(section, key);
    if (!value)
        return def;
    return ParseProfileInteger(*value).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    const std::optional<std::string> name = InFileEncoding(Trim(section));
    const uint32_t index = name ? FindSection(*name) : kNone;
    if (index == kNone)
        return keys;
    const Section& s = m_sections[index];
    // Lines put into this section, in the order they go out; a changed line keeps its key.
    std::vector<const Edit*> added;
    for (const Edit& edit : m_edits) {
        if (edit.section == index && edit.replaced == 0)
            added.push_back(&edit);
    }
    std::stable_sort(added.begin(), added.end(), [](const Edit* a, const Edit* b) { return a->anchor < b->anchor; });
    auto nextAdded = added.begin();
    const auto take = [&](std::string_view line) {
        const ParsedLine parsed = ParseLine(line);
        if (parsed.kind == ParsedLine::Key)
            keys.push_back(FromFileEncoding(parsed.name));
    };
    for (size_t start = s.bodyBegin; start < s.bodyEnd;) {
        for (; nextAdded != added.end() && (*nextAdded)->anchor <= start; ++nextAdded)
            take((*nextAdded)->text);
        take(LineAt(static_cast<uint32_t>(start)));
        const size_t end = m_text.find('\n', start);
        start = end == std::string::npos ? m_text.size() : end + 1;
    }
    for (; nextAdded != added.end(); ++nextAdded)
        take((*nextAdded)->text);
    return keys;
}

bool IniFile::SectionExists(std::string_view section) const
{
    const std::optional<std::string> name = InFileEncoding(Trim(section));
    return name && FindSection(*name) != kNone;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return ReadValue(section, key).has_value();
}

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

namespace {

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
