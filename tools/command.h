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

// Exit codes shared by every command: 0 done, kToolFailed when the work failed, kToolUsage
// for a command line the command cannot take. `imagesaver-tool COMMAND --help` prints the
// command's usage and exits 0 before the command runs.
constexpr int kToolFailed = 1;
constexpr int kToolUsage = 2;

// "imagesaver-tool COMMAND: MESSAGE" on standard error; returns kToolFailed.
int ToolFailed(const char* command, const std::string& message);
// The same, then the command's usage line; returns kToolUsage.
int ToolUsageError(const char* command, const std::string& message);

struct ToolCommandRegistration {
    explicit ToolCommandRegistration(const ToolCommand& command) { ToolCommands().push_back(command); }
};
