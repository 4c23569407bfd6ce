#include "tools/xscreensaver_programs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "tools/file_replace.h"

namespace fs = std::filesystem;

namespace xscreensaver {
namespace {

constexpr const char* kNewFileHeader =
    "# XScreenSaver Preferences File\n"
    "# Made by imagesaver-tool to list a saver; xscreensaver keeps its own settings here too.\n\n";
constexpr const char* kIndent = "\t\t";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

size_t LineEnd(const std::string& text, size_t pos)
{
    const size_t end = text.find('\n', pos);
    return end == std::string::npos ? text.size() : end;
}

// A line ending in an odd number of backslashes goes on in the next one.
bool Continues(const std::string& text, size_t lineBegin, size_t lineEnd)
{
    size_t n = 0;
    while (lineEnd > lineBegin + n && text[lineEnd - 1 - n] == '\\')
        ++n;
    return n % 2 == 1;
}

// The resource name of a line, "programs" for "programs:", "*programs:" and
// "XScreenSaver.programs:"; the position after the colon, or nothing.
std::optional<size_t> ProgramsValue(const std::string& text, size_t begin, size_t end)
{
    size_t p = begin;
    while (p < end && IsBlank(text[p]))
        ++p;
    const size_t colon = text.find(':', p);
    if (colon == std::string::npos || colon >= end)
        return std::nullopt;
    size_t nameEnd = colon;
    while (nameEnd > p && IsBlank(text[nameEnd - 1]))
        --nameEnd;
    const std::string name = text.substr(p, nameEnd - p);
    const std::string tail = "programs";
    if (name.size() < tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    const std::string prefix = name.substr(0, name.size() - tail.size());
    if (!prefix.empty() && prefix.back() != '*' && prefix.back() != '.')
        return std::nullopt;  // "myprograms:" is another resource
    return colon + 1;
}

// The programs resource of a text: its value runs from valueBegin to end (the end of its
// last line, before the line break).
struct Block {
    size_t valueBegin = 0;
    size_t end = 0;
};

std::optional<Block> FindBlock(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = LineEnd(text, pos);
        const std::optional<size_t> value = ProgramsValue(text, pos, end);
        const size_t first = text.find_first_not_of(" \t", pos);
        const bool comment = first < end && (text[first] == '#' || text[first] == '!');
        while (Continues(text, pos, end) && end < text.size()) {
            pos = end + 1;
            end = LineEnd(text, pos);
        }
        if (value && !comment)
            return Block{*value, end};
        pos = end + 1;
    }
    return std::nullopt;
}

// One entry of the list as it lies in the text: begin..next is what removing it takes
// away (its indent, its text, its \n and the line break after it); separator is where its
// \n stands (npos for a last entry without one).
struct Span {
    size_t begin = 0;
    size_t separator = std::string::npos;
    size_t next = 0;
    std::string content;  // the entry's text, line continuations taken out, trimmed
};

// Past the rest of a line that holds only blanks and a continuation, as often as there is one.
size_t SkipContinuedBlankLines(const std::string& text, size_t pos, size_t end)
{
    for (;;) {
        size_t p = pos;
        while (p < end && IsBlank(text[p]))
            ++p;
        if (p >= end || text[p] != '\\' || p + 1 >= text.size() || text[p + 1] != '\n')
            return pos;
        pos = p + 2;
    }
}

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<Span> Spans(const std::string& text, const Block& block)
{
    std::vector<Span> spans;
    size_t p = SkipContinuedBlankLines(text, block.valueBegin, block.end);
    Span span{p, std::string::npos, 0, {}};
    std::string content;
    while (p < block.end) {
        if (text[p] == '\\' && p + 1 < text.size() && text[p + 1] == '\n') {
            p += 2;  // a continuation: the entry goes on in the next line
        } else if (text[p] == '\\' && p + 1 < block.end && text[p + 1] == 'n') {
            span.separator = p;
            p = SkipContinuedBlankLines(text, p + 2, block.end);
            span.next = p;
            span.content = Trim(content);
            spans.push_back(span);
            span = Span{p, std::string::npos, 0, {}};
            content.clear();
        } else if (text[p] == '\\' && p + 1 < block.end) {
            content += text.substr(p, 2);
            p += 2;
        } else {
            content += text[p++];
        }
    }
    span.next = block.end;
    span.content = Trim(content);
    spans.push_back(span);
    // Entries with nothing in them (the space after the last \n) list nothing.
    std::vector<Span> entries;
    for (Span& s : spans)
        if (!s.content.empty())
            entries.push_back(std::move(s));
    return entries;
}

// The first word of a command as the shell reads it: quotes and backslashes undone.
std::string FirstWord(const std::string& command)
{
    std::string word;
    char quote = 0;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
        } else if (quote == '"') {
            if (c == '"')
                quote = 0;
            else if (c == '\\' && i + 1 < command.size() && std::string("\"\\$`").find(command[i + 1]) != std::string::npos)
                word += command[++i];
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else if (IsBlank(c)) {
            break;
        } else {
            word += c;
        }
    }
    return word;
}

ProgramEntry ParseEntry(const std::string& content)
{
    ProgramEntry entry;
    std::string rest = content;
    if (!rest.empty() && rest[0] == '-') {
        entry.enabled = false;
        rest = Trim(rest.substr(1));
    }
    const size_t wordEnd = rest.find_first_of(" \t");
    const std::string first = rest.substr(0, wordEnd);
    if (!first.empty() && first[0] != '"' && first.back() == ':') {
        entry.visual = first.substr(0, first.size() - 1);
        rest = wordEnd == std::string::npos ? std::string() : Trim(rest.substr(wordEnd));
    }
    if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        if (close != std::string::npos) {
            entry.name = rest.substr(1, close - 1);
            rest = Trim(rest.substr(close + 1));
        }
    }
    entry.command = rest;
    entry.program = FirstWord(rest);
    return entry;
}

bool Runs(const Span& span, const std::string& program)
{
    return ParseEntry(span.content).program == program;
}

std::string ShellWord(const std::string& path)
{
    const std::string plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_/.,+:@%=-";
    if (path.find_first_not_of(plain) == std::string::npos)
        return path;
    return "\"" + path + "\"";
}

// An entry as xscreensaver writes one: "-" (switched off) at the start of the line.
std::string EntryLine(const ProgramEntry& e)
{
    std::string s = (e.enabled ? "" : "-") + std::string(kIndent);
    if (!e.visual.empty())
        s += e.visual + ": ";
    if (!e.name.empty())
        s += "\"" + e.name + "\"  ";
    return s + e.command;
}

std::string SaverLine(const std::string& name, const std::string& program)
{
    ProgramEntry e;
    e.name = name;
    e.command = ShellWord(program) + " -root";
    return EntryLine(e) + "\t\\n";
}

// A new list at the end of the text: the defaults' entries, then the saver's.
std::string WithNewList(const std::string& text, const std::string& line, const std::string& defaults)
{
    std::string s = text;
    if (!s.empty() && s.back() != '\n')
        s += '\n';
    if (!s.empty() && s.compare(s.size() - std::min<size_t>(s.size(), 2), 2, "\n\n") != 0)
        s += '\n';  // a blank line before the list
    s += "programs:\t\\\n";
    for (const ProgramEntry& e : ListedPrograms(defaults))
        s += EntryLine(e) + "\t\\n\\\n";
    s += line + "\n";
    return s;
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw std::runtime_error("cannot read " + file.string());
    return text.str();
}

}  // namespace

std::vector<ProgramEntry> ListedPrograms(const std::string& text)
{
    std::vector<ProgramEntry> entries;
    if (const std::optional<Block> block = FindBlock(text))
        for (const Span& span : Spans(text, *block))
            entries.push_back(ParseEntry(span.content));
    return entries;
}

std::string EntryRefusal(const std::string& name, const std::string& program)
{
    if (name.empty() || name.find_first_of("\"\\\n\r") != std::string::npos)
        return "a saver name with a quote, a backslash or a line break cannot stand in the programs list";
    if (program.empty() || program[0] != '/')
        return "the programs list needs the saver's full path";
    if (program.find_first_of("\"\\$`\n\r") != std::string::npos)
        return "a saver path with a quote, a backslash, a '$' or a '`' cannot stand in the programs list";
    return {};
}

std::string WithSaver(const std::string& text, const std::string& name, const std::string& program,
                      const std::string& defaults)
{
    const std::string line = SaverLine(name, program);
    const std::optional<Block> block = FindBlock(text);
    if (!block)
        return WithNewList(text, line, defaults);
    const std::vector<Span> spans = Spans(text, *block);
    for (const Span& span : spans)
        if (Runs(span, program))
            return text;
    std::string s = text;
    if (spans.empty())
        return s.replace(block->valueBegin, block->end - block->valueBegin, "\t\\\n" + line);
    const Span& last = spans.back();
    if (last.separator != std::string::npos)
        return s.insert(last.separator + 2, "\\\n" + line);
    // A last entry without its \n: it gets one, the saver comes after it.
    size_t end = last.next;
    while (end > last.begin && IsBlank(s[end - 1]))
        --end;
    return s.insert(end, " \\n\\\n" + line);
}

std::string WithoutSaver(const std::string& text, const std::string& program)
{
    std::string s = text;
    for (;;) {
        const std::optional<Block> block = FindBlock(s);
        if (!block)
            return s;
        const std::vector<Span> spans = Spans(s, *block);
        size_t i = 0;
        while (i < spans.size() && !Runs(spans[i], program))
            ++i;
        if (i == spans.size())
            return s;
        if (i + 1 < spans.size()) {
            s.erase(spans[i].begin, spans[i + 1].begin - spans[i].begin);
        } else {
            // The last entry: the one before it (or the resource name) ends the list now,
            // so its continuation goes too.
            const size_t from = i == 0 ? block->valueBegin : spans[i - 1].separator + 2;
            s.erase(from, block->end - from);
        }
    }
}

Change Register(const fs::path& file, const std::string& name, const std::string& program, bool remove,
                const fs::path& defaultsFile)
{
    std::error_code ec;
    // A link (a file kept with the user's other settings elsewhere) stays a link.
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        target = fs::canonical(file, ec);
        if (ec)
            throw std::runtime_error(file.string() + " is a link that leads nowhere");
    }
    const bool exists = fs::exists(target, ec);
    if (!exists && remove)
        return Change::NotListed;
    const std::string text = exists ? ReadFile(target) : std::string();
    std::string changed;
    if (remove) {
        changed = WithoutSaver(text, program);
    } else {
        std::string defaults;
        if (!exists && fs::is_regular_file(defaultsFile, ec))
            defaults = ReadFile(defaultsFile);
        changed = WithSaver(exists ? text : kNewFileHeader, name, program, defaults);
    }
    if (exists && changed == text)
        return remove ? Change::NotListed : Change::AlreadyListed;
    std::optional<fs::perms> perms;
    if (exists)
        perms = fs::status(target, ec).permissions();
    ReplaceFile(target, changed, perms);
    return remove ? Change::Removed : Change::Added;
}

void ListSaver(const fs::path& saver, bool remove)
{
    const fs::path file = UserFile();
    if (file.empty())
        throw std::runtime_error("HOME is not set: no ~/.xscreensaver to list the saver in");
    std::string name = saver.filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".scr") == 0)
        name.resize(name.size() - 4);
    if (const std::string refusal = EntryRefusal(name, saver.string()); !remove && !refusal.empty())
        throw std::runtime_error(refusal);
    const char* done[] = {"listed \"%s\" in %s\n", "\"%s\" is already listed in %s\n",
                          "took \"%s\" out of %s\n", "\"%s\" is not listed in %s\n"};
    const Change change = Register(file, name, saver.string(), remove, DefaultsFile());
    std::printf(done[static_cast<int>(change)], name.c_str(), file.c_str());
}

fs::path UserFile()
{
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) / ".xscreensaver" : fs::path();
}

fs::path DefaultsFile()
{
    return "/etc/X11/app-defaults/XScreenSaver";
}

}  // namespace xscreensaver
