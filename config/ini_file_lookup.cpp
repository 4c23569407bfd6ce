// Finding sections and keys: two hash tables over the names that matter, and the reads.
#include "config/ini_file.h"

#include <algorithm>
#include <random>

#include "base/ascii.h"
#include "config/ini_line.h"
#include "config/profile_integer.h"

namespace config {

using namespace ini_line;

namespace {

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
    for (const char c : s) {
        h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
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

}  // namespace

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

}  // namespace config
