// Reads one settings file as every run mode does at start (every key of the record, the two
// media sections) and prints the time it took. run.sh measures its peak memory.
#include <chrono>
#include <cstdio>

#include "config/settings.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings_probe FILE.002\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    SettingsIni.Load(argv[1]);
    ReadSettings();
    const size_t entries = SettingsIni.ReadSection("Pictures").size() + SettingsIni.ReadSection("Music").size();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f s, %zu media keys\n", took.count(), entries);
    return 0;
}
