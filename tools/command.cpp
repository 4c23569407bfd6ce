#include "tools/command.h"

#include <cstdio>
#include <cstring>

std::vector<ToolCommand>& ToolCommands()
{
    static std::vector<ToolCommand> commands;
    return commands;
}

int ToolFailed(const char* command, const std::string& message)
{
    std::fprintf(stderr, "imagesaver-tool %s: %s\n", command, message.c_str());
    return kToolFailed;
}

int ToolUsageError(const char* command, const std::string& message)
{
    ToolFailed(command, message);
    for (const ToolCommand& c : ToolCommands()) {
        if (std::strcmp(c.name, command) == 0)
            std::fprintf(stderr, "usage: imagesaver-tool %s\n", c.usage);
    }
    return kToolUsage;
}
