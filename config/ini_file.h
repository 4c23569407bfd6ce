#pragma once
// An INI file held in memory with the semantics of the Windows profile functions.
// Stands in for TIniFile / GetPrivateProfileString / WritePrivateProfileString.
//
// The file is read once (Load) and kept as its own bytes. Beside them lie two indexes: the
// first section of each name (where its header and its body are) and the first key of each
// name in such a section (where its line is). Nothing else is kept per line, so a file of
// millions of blank lines, comments or repeated sections costs little more than its size.
// Writes do not touch the bytes: a changed line and a new line are edits anchored at a
// place in them, merged in when the file is written. Flush writes the whole text back
// through a temporary file that replaces the old one only when complete.
//
// Rules:
// - Section names and keys are compared without regard to ASCII case. The first section
//   of a name and the first key of a name in it win; later duplicates are kept on write
//   but never read.
// - Blanks (space, tab) around section names, keys and values are trimmed; a value
//   enclosed in matching double or single quotes loses them.
// - A key line is "key=value" with a non-empty key; comment lines (";") and lines without
//   "=" are not keys. Lines the reader does not understand are written back as they stand,
//   and so are the line breaks of lines that were not changed.
// - Encoding: UTF-8 (a byte-order mark is kept). A file that is not valid UTF-8 is read as
//   Windows-1252 and written back in Windows-1252. Names and values go in and come out as
//   UTF-8; the bytes are kept in the file's encoding.
// - No size limits below kMaxFileSize: every key of a section and every byte of a value is
//   read.
//
// Not thread-safe; the settings file is used on the GUI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The integer and encoding rules the file is read by.
#include "config/profile_integer.h"
#include "config/text_encoding.h"

namespace config {

class IniFile {
public:
    enum class Encoding { Utf8, Windows1252 };
    static constexpr uintmax_t kMaxFileSize = 256u << 20;

    IniFile() = default;
    explicit IniFile(std::string fileName) : m_fileName(std::move(fileName)) {}

    // Reads fileName. A missing or unreadable file reads as empty (reading never creates
    // it); returns whether the file could be read. A file that exists but cannot be read
    // (not a regular file, unreadable, larger than kMaxFileSize) is never overwritten:
    // Flush then fails.
    bool Load(const std::string& fileName);
    // Why the last Load could not read a file that exists; empty when it read the file or
    // found none.
    const std::string& LoadError() const { return m_loadError; }
    // Replaces the content by text (raw file bytes), as if read from a file.
    void LoadFromBytes(std::string_view bytes);

    const std::string& FileName() const { return m_fileName; }
    void SetFileName(std::string fileName) { m_fileName = std::move(fileName); }
    Encoding FileEncoding() const { return m_encoding; }

    // The trimmed, unquoted value, or nothing when the section or key is absent.
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // Integer by the profile rules: decimal, or hex after "$" or (values longer than two
    // characters) "0x"; anything else gives def.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    // An integer; 0 is false, any other integer true; a non-integer gives def.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // The keys of the first section of that name, in file order, as written in the file.
    std::vector<std::string> ReadSection(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Sets the value in memory. The key is added at the end of its section, a missing
    // section at the end of the file. Line breaks in the section, key or value become
    // spaces so that a value can never add a line of its own.
    // Returns false (and writes nothing) for a section or key that could not be read back
    // as written: empty, or a key starting with "[" or ";" or holding "=".
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);

    // The whole file as it would be written (in the file's encoding).
    std::string ToBytes() const;
    // Writes the file: a temporary file beside it, given the old file's mode, owner and
    // group, then a rename over the old one (where the system keeps no owner or group of
    // the old file, the file itself is written instead). A file the user may not write, or
    // that no one may write, is refused (EACCES). On failure the old file is left as it was
    // and false is returned; errno then holds the system's reason when the system gave one
    // (0 otherwise), for the user's message.
    bool Flush() const;

private:
    // A line is named by a reference: its offset in m_text, or kEdited plus the index of
    // the edit that holds it.
    static constexpr uint32_t kEdited = 0x80000000u;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Section {
        uint32_t header;     // reference of the header line
        uint32_t bodyBegin;  // the lines of the section in m_text: [bodyBegin, bodyEnd)
        uint32_t bodyEnd;
        uint32_t group;      // 0 for a section of the file; added sections count from 1
    };
    // A slot of the two name tables: a section index or the reference of a key line, and
    // the hash of the name, so that most names that differ never reach the text.
    struct Slot {
        uint32_t ref = kNone;  // kNone: an empty slot
        uint32_t hash = 0;
    };
    // A line that replaces `replaced` bytes of m_text at anchor (a changed key line), or is
    // put in at anchor (replaced 0). Edits at one anchor go out by group, then in order.
    struct Edit {
        uint32_t anchor;
        uint32_t replaced;
        uint32_t section;
        std::string text;  // in the file's encoding, without a line break
    };

    std::string_view LineAt(uint32_t reference) const;
    std::string_view KeyNameAt(uint32_t reference) const;
    uint32_t SectionOfKey(uint32_t reference) const;
    uint32_t FindSection(std::string_view fileName) const;  // index, or kNone
    Slot* FindKey(uint32_t section, std::string_view fileName) const;
    void AddSection(Section section);
    void AddKey(uint32_t section, uint32_t line);
    template <class Match>
    static Slot* Probe(std::vector<Slot>& table, uint32_t hash, Match match);
    static void Place(std::vector<Slot>& table, size_t count, Slot slot);
    uint32_t InsertionPoint(const Section& section) const;
    std::optional<std::string> InFileEncoding(std::string_view utf8) const;
    std::string FromFileEncoding(std::string_view bytes) const;
    void Adopt(std::string bytes);  // the file's bytes, as read
    void Index();

    std::string m_fileName;
    std::string m_text;  // the file's bytes after a byte-order mark
    Encoding m_encoding = Encoding::Utf8;
    bool m_bom = false;
    std::string m_newline = "\n";
    bool m_unreadable = false;
    std::string m_loadError;
    std::vector<Section> m_sections;  // those of the file first, in file order
    mutable std::vector<Slot> m_sectionSlots;
    mutable std::vector<Slot> m_keySlots;
    size_t m_keyCount = 0;
    std::vector<Edit> m_edits;
    uint32_t m_groups = 0;
};

}  // namespace config
