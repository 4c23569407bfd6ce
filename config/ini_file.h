#pragma once
// An INI file held in memory with the semantics of the Windows profile functions.
// Stands in for TIniFile / GetPrivateProfileString / WritePrivateProfileString.
//
// The file is read once (Load) into a list of lines; reads look values up in that list,
// writes change it, and Flush writes the whole text back through a temporary file that
// replaces the old one only when complete.
//
// Rules:
// - Section names and keys are compared without regard to ASCII case. The first section
//   of a name and the first key of a name in it win; later duplicates are kept on write
//   but never read.
// - Blanks (space, tab) around section names, keys and values are trimmed; a value
//   enclosed in matching double or single quotes loses them.
// - A key line is "key=value" with a non-empty key; comment lines (";") and lines without
//   "=" are not keys. Lines the reader does not understand are written back as they stand.
// - Encoding: UTF-8 (a byte-order mark is kept). A file that is not valid UTF-8 is read as
//   Windows-1252 and written back in Windows-1252. In memory everything is UTF-8.
// - No size limits: every key of a section and every byte of a value is read.
//
// Not thread-safe; the settings file is used on the GUI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // Writes the file: a temporary file beside it, then a rename over the old one. On
    // failure the old file is left as it was and false is returned; errno then holds the
    // system's reason when the system gave one (0 otherwise), for the user's message.
    bool Flush() const;

private:
    struct Line {
        std::string text;      // the line as read, without its line break (UTF-8)
        bool isSection = false;
        bool isKey = false;
        std::string name;      // trimmed section name or key
        std::string value;     // trimmed, unquoted value of a key line
    };

    // Where the first section and key of each name are; rebuilt after every change.
    struct SectionIndex {
        size_t header = 0;
        std::unordered_map<std::string, size_t> keys;  // lower-case key -> line
    };
    const SectionIndex* FindSection(std::string_view section) const;
    const std::string* FindValue(std::string_view section, std::string_view key) const;
    size_t SectionEnd(size_t header) const;  // index of the next section header, or size
    void Reindex() const;
    static Line ParseLine(std::string text);

    std::string m_fileName;
    std::vector<Line> m_lines;
    Encoding m_encoding = Encoding::Utf8;
    bool m_bom = false;
    std::string m_newline = "\n";
    bool m_finalNewline = true;
    bool m_unreadable = false;
    mutable std::unordered_map<std::string, SectionIndex> m_index;
    mutable bool m_indexValid = false;
};

// Integer by the profile rules (see ReadInteger); nothing when text is not one.
std::optional<int32_t> ParseProfileInteger(std::string_view text);
// Delphi's StrToInt: optional leading blanks, optional sign, decimal digits or "$"/"0x"
// hex digits; decimal must fit 32 bits, hex may use all 32 bits.
std::optional<int32_t> StrToInt(std::string_view text);

// Text conversions used by the reader, exposed for tests.
bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);
std::string Utf8ToWindows1252(std::string_view text);  // unmappable characters become '?'

// ASCII case folding, as the profile functions compare names.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view text);

}  // namespace config
