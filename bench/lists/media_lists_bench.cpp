// Reading a photo library's picture list at start-up: N pictures in N / 100 folders, every
// folder an entry of the settings file, the list shuffled once (ImageSequence=2); the same
// library as one folder entry scanned as a tree (FolderScan=1); the same tree named under
// 200 spellings ("photos/", "photos//", "photos/./"..., which once cost 200 walks of the
// tree and listed each picture 200 times); and the shuffle alone.
// The files are empty: only the listing is measured. They are made once per size in the
// temporary folder and removed at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "config/media_sources.h"
#include "config/settings.h"
#include "config/utils.h"
#include "platform/random.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPerFolder = 100;

struct Library {
    fs::path root;
    ~Library()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// The library of n pictures with two savers beside it: one listing every folder, one
// listing the top folder with FolderScan=1.
const fs::path& MakeLibrary(int64_t n)
{
    static std::map<int64_t, Library> made;
    Library& library = made[n];
    if (!library.root.empty())
        return library.root;
    library.root = fs::temp_directory_path() / ("imagesaver-bench-lists-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(n));
    const fs::path photos = library.root / "photos";
    std::string folders = "[Set]\nImageSequence=2\n[Pictures]\n";
    for (int64_t f = 0; f < n / kPerFolder; ++f) {
        const fs::path folder = photos / ("Folder " + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < kPerFolder; ++i)
            std::ofstream(folder / ("IMG_" + std::to_string(i) + (i % 3 ? ".jpg" : ".JPG")));
        folders += folder.string() + "/=1\n";
    }
    std::ofstream(library.root / "Folders.002") << folders;
    std::ofstream(library.root / "Tree.002") << "[Set]\nImageSequence=2\nFolderScan=1\n[Pictures]\n"
                                              << photos.string() << "/=1\n";
    std::string spellings = "[Set]\nImageSequence=2\nFolderScan=1\n[Pictures]\n";
    for (std::string dots; dots.size() < 2 * 200; dots += "./")
        spellings += photos.string() + "/" + dots + "=1\n";
    std::ofstream(library.root / "Spellings.002") << spellings;
    return library.root;
}

void LoadSaver(benchmark::State& state, const char* saver)
{
    const int64_t n = state.range(0);
    const fs::path root = MakeLibrary(n);
    SetProgramFileName((root / saver).string());
    for (auto _ : state) {
        SettingsIni = config::IniFile();
        LoadSaverSettings();
        if (static_cast<int64_t>(SaverSetting.PictureList.size()) != n)
            state.SkipWithError("the list misses pictures");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_LoadFoldersShuffled(benchmark::State& state) { LoadSaver(state, "Folders.scr"); }
void BM_LoadTreeShuffled(benchmark::State& state) { LoadSaver(state, "Tree.scr"); }
void BM_LoadTreeSpelled200Times(benchmark::State& state) { LoadSaver(state, "Spellings.scr"); }

void BM_Shuffle(benchmark::State& state)
{
    std::vector<std::string> list;
    for (int64_t i = 0; i < state.range(0); ++i)
        list.push_back("/photos/Folder " + std::to_string(i / kPerFolder) + "/IMG_" + std::to_string(i) + ".jpg");
    for (auto _ : state) {
        ShuffleList(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LoadFoldersShuffled)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTreeShuffled)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTreeSpelled200Times)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shuffle)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
