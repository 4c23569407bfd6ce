#pragma once
// Writes a file the tool owns (a user unit, an autostart entry, the xscreensaver list) whole
// or not at all: the text goes to a file beside it that then takes its name, so a full disk
// or a killed tool leaves the old file as it was.
#include <filesystem>
#include <optional>
#include <string>

// Makes the file's folder when missing; gives the new file perms when set. Throws
// std::runtime_error naming the file on failure, and leaves no temporary behind.
void ReplaceFile(const std::filesystem::path& file, const std::string& text,
                 std::optional<std::filesystem::perms> perms = std::nullopt);
