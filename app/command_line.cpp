#include "app/command_line.h"

#include "config/ini_file.h"
#include "config/run_mode.h"

ForegroundWindowHooks& ForegroundWindow()
{
    static ForegroundWindowHooks hooks;
    return hooks;
}

namespace {

uint64_t CurrentForegroundWindow()
{
    return ForegroundWindow().get ? ForegroundWindow().get() : 0;
}

}  // namespace

void ReadHostWindow(const std::vector<std::string>& args)
{
    HostWindow = args.size() >= 2 ? config::StrToInt(args[1]).value_or(0) : 0;
}

void ParseCommandLine(const std::vector<std::string>& args)
{
    RunMode = 1;
    HostWindow = 0;
    PreviousForegroundWindow = 0;
    // A first argument of one character (or none) leaves no letter after the switch
    // character: the settings dialog, as with no argument.
    if (args.empty() || args[0].size() < 2)
        return;
    char letter = args[0][1];
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 32);
    switch (letter) {
    case 'A':
        if (args.size() >= 2) {
            RunMode = 5;
            ReadHostWindow(args);
        }
        break;
    case 'C':
        RunMode = 2;
        PreviousForegroundWindow = CurrentForegroundWindow();
        break;
    case 'P':
        if (args.size() >= 2) {
            RunMode = 4;
            ReadHostWindow(args);
        }
        break;
    default:
        RunMode = 3;
        PreviousForegroundWindow = CurrentForegroundWindow();
        break;
    }
}
