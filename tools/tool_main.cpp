// imagesaver-tool: command-line tools for saver authors.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imaging/module/module_decoders.h"
#include "platform/linux/linux_services.h"
#include "tools/command.h"

// Commands are listed in strcmp order. Help written to stdout exits 0, while a usage error on
// stderr returns kToolUsage.
static int Usage(FILE* out)
{
    auto commands = ToolCommands();
    std::sort(commands.begin(), commands.end(),
              [](const ToolCommand& a, const ToolCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    std::fprintf(out, "usage: imagesaver-tool <command> [arguments]\n       imagesaver-tool --version\n\ncommands:\n");
    for (const ToolCommand& c : commands)
        std::fprintf(out, "  %s\n", c.usage);
    return out == stdout ? 0 : kToolUsage;
}

int main(int argc, char** argv)
{
    platform::linux_impl::ReturnLargeBlocksToSystem();
    // The author tool links the decoders of today's formats in: it loads nothing at run time.
    imaging::UseDecoderModule(&imaging::module::LinkedDecoderModule());
    if (argc < 2)
        return Usage(stderr);
    std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h")
        return Usage(stdout);
    if (name == "--version") {
        std::printf("imagesaver-tool %s\n", IMAGESAVER_VERSION);
        return 0;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    // The first command whose name matches argv[1] runs with the remaining arguments.
    for (const ToolCommand& c : ToolCommands()) {
        if (name != c.name)
            continue;
        // "--help" or "-h" anywhere among the arguments prints that command's usage instead of
        // running it.
        if (std::find(args.begin(), args.end(), "--help") != args.end() ||
            std::find(args.begin(), args.end(), "-h") != args.end()) {
            std::printf("usage: imagesaver-tool %s\n", c.usage);
            return 0;
        }
        return c.run(args);
    }
    // An unknown name reports itself and then prints the full usage to stderr.
    std::fprintf(stderr, "imagesaver-tool: unknown command '%s'\n", name.c_str());
    return Usage(stderr);
}
