// imagesaver-tool: command-line tools for saver authors.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/command.h"

std::vector<ToolCommand>& ToolCommands()
{
    static std::vector<ToolCommand> commands;
    return commands;
}

static int Usage(FILE* out)
{
    auto commands = ToolCommands();
    std::sort(commands.begin(), commands.end(),
              [](const ToolCommand& a, const ToolCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    std::fprintf(out, "usage: imagesaver-tool <command> [arguments]\n\ncommands:\n");
    for (const ToolCommand& c : commands)
        std::fprintf(out, "  %s\n", c.usage);
    return out == stdout ? 0 : 2;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage(stderr);
    std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h")
        return Usage(stdout);
    for (const ToolCommand& c : ToolCommands()) {
        if (name == c.name)
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "imagesaver-tool: unknown command '%s'\n", name.c_str());
    return Usage(stderr);
}
