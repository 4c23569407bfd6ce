#pragma once
// The sub-commands of imagesaver-tool. Each lives in a file cmd_<name>.cpp and adds
// itself to the table with a static ToolCommandRegistration.
#include <string>
#include <vector>

struct ToolCommand {
    const char* name;
    const char* usage;  // one line, shown by `imagesaver-tool help`
    // args excludes the program and the command name. Returns the process exit code.
    int (*run)(const std::vector<std::string>& args);
};

std::vector<ToolCommand>& ToolCommands();

struct ToolCommandRegistration {
    explicit ToolCommandRegistration(const ToolCommand& command) { ToolCommands().push_back(command); }
};
