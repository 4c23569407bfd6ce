// imagesaver-tool new: makes a saver from photo folders. The settings file lists the
// folders themselves, read as whole trees of pictures in every readable format
// (FolderScan=1) and shrunk smoothly to the screen (SmoothScaling=1), a picture that leaves
// space on its own blurred copy (BlurFill=1, unless --no-fill), two portraits that fit side
// by side together (PairPortraits=1, unless --no-pairs) and each monitor its own show
// (EveryMonitor=1, unless --no-every-monitor), each photo slowly zooming and drifting while
// it stands (Motion=1, unless --no-motion); the program is
// linked beside it under the saver's name. The settings dialog (/c) edits the rest, so an
// existing settings file is never made anew: --update replaces only its two lists.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "base/file_extension.h"
#include "config/folder_scan.h"
#include "config/ini_file.h"
#include "config/ini_sections.h"
#include "config/text_encoding.h"
#include "tools/command.h"
#include "tools/idle_setup.h"
#include "tools/saver_link.h"
#include "tools/xscreensaver_programs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "new <folder> --name NAME --pictures DIR [--pictures DIR ...] [--music DIR] [--program PATH] [--idle MINUTES]\n"
    "                       [--xscreensaver] [--update] [--no-captions] [--no-fill] [--no-pairs]\n"
    "                       [--no-every-monitor] [--no-motion]\n"
    "                       makes a saver from photo folders: NAME and NAME.002 in folder; with --idle,\n"
    "                       also the imagesaver-idle starter that shows it after MINUTES without input;\n"
    "                       with --xscreensaver, also lists it in ~/.xscreensaver; --update gives an\n"
    "                       existing saver these lists and keeps its other settings; --no-fill leaves the\n"
    "                       colour beside a picture instead of its blurred copy; --no-pairs shows\n"
    "                       portraits one at a time; --no-every-monitor mirrors the first monitor's\n"
    "                       show on the others; --no-motion keeps each photo still while it stands";

// What the music player takes. The music list names the files (in path order without
// regard to case, subfolders included): a folder entry there plays nothing.
constexpr const char* kMusicExtensions[] = {".mp3", ".ogg", ".oga", ".opus", ".flac", ".wav", ".mid", ".midi"};

// Calm changes for photos: the fade, pushes, plain reveals and the circular ones.
constexpr const char* kPhotoEffects = "118,128,129,132,133,5,6,22,23,84,85,";

struct NewSaver {
    fs::path folder;
    std::string name;
    std::vector<fs::path> pictures;
    fs::path music;
    fs::path program = DefaultProgram();
    unsigned idleMinutes = 0;  // 0: no idle starter
    bool xscreensaver = false;  // listed in ~/.xscreensaver too
    bool update = false;  // an existing settings file keeps every key but the lists
    bool captions = true;
    bool blurFill = true;
    bool pairPortraits = true;
    bool everyMonitor = true;
    bool motion = true;
};

// Each photo's date and title at the bottom, outlined, 3 % of the screen's height. With
// captions off the same keys stay, hidden, so the dialog's box turns them on as they are.
std::string CaptionKeys(bool on)
{
    return std::string("\n[Caption]\nForceHide=") + (on ? "0" : "1") +
           "\nPosition=3\nFontName=DejaVu Sans\nFontColor=16777215\nFontBold=1\n"
           "Source=3\nStyle=1\nScreenSize=30\n";
}

int Fail(const std::string& message)
{
    return ToolFailed("new", message);
}

int UsageError(const std::string& message)
{
    return ToolUsageError("new", message);
}

std::string FolderEntry(const fs::path& folder)
{
    return MediaKey(folder.string() == "/" ? "/" : folder.string() + "/");
}

bool IsMusicFile(const std::string& file)
{
    const std::string ext = LowerAscii(ExtractFileExt(file));
    return std::find(std::begin(kMusicExtensions), std::end(kMusicExtensions), ext) != std::end(kMusicExtensions);
}

// The music files under the folder that a settings file can name; each other one is left
// out with a word on stderr.
std::vector<std::string> MusicFiles(const fs::path& folder)
{
    std::vector<std::string> files;
    for (std::string& file : ScanFileTree(folder.string(), IsMusicFile)) {
        if (const std::string refusal = MediaKeyRefusal(file); !refusal.empty())
            std::fprintf(stderr, "imagesaver-tool new: %s is left out: %s\n", file.c_str(), refusal.c_str());
        else
            files.push_back(std::move(file));
    }
    return files;
}

// The two lists, each section after a blank line.
std::string ListSections(const NewSaver& saver, const std::vector<std::string>& music, const std::string& newline)
{
    std::string s = newline + "[Pictures]" + newline;
    for (const fs::path& folder : saver.pictures)
        s += FolderEntry(folder) + "=1" + newline;
    s += newline + "[Music]" + newline;
    for (const std::string& file : music)
        s += MediaKey(file) + "=1" + newline;
    return s;
}

std::string SettingsText(const NewSaver& saver, const std::vector<std::string>& music)
{
    std::string s = "[Set]\n";
    s += "ScrName=" + saver.name + "\n";
    s += "ImageInterval=6\n";
    s += "ImageSequence=2\n";  // shuffled once: every picture before any comes again
    s += "ImageSize=0\n";
    s += "EffectSpeed2=3\n";
    s += "BackgroundColor=0\n";
    s += "Back_Mode_UseColor=1\n";
    s += "FolderScan=1\n";
    s += "SmoothScaling=1\n";
    s += "HideOrvaneText=1\n";  // a saver of your own photos advertises nobody in its dialog
    if (saver.blurFill)
        s += "BlurFill=1\n";
    if (saver.pairPortraits)
        s += "PairPortraits=1\n";
    if (saver.everyMonitor)
        s += "EveryMonitor=1\n";
    if (saver.motion)
        s += "Motion=1\n";
    s += std::string("PlayMusic=") + (music.empty() ? "0" : "1") + "\n";
    s += "RandomMusic=1\n";
    s += "LoopMusic=1\n";
    s += "MouseMove=1\n";
    s += "MousePress=1\n";
    s += "KeyboardPress=1\n";
    s += std::string("useeffects=") + kPhotoEffects + "\n";
    s += CaptionKeys(saver.captions);
    return s + ListSections(saver, music, "\n");
}

// An existing settings file with these lists in place of its own: every other line stays
// as it was. A file in Windows-1252 becomes UTF-8 (the names of today's folders may not fit
// that code page), which reads the same.
std::string UpdatedText(std::string text, const NewSaver& saver, const std::vector<std::string>& music)
{
    if (!config::IsValidUtf8(text))
        text = config::Windows1252ToUtf8(text);
    text = config::WithoutSections(text, {"Pictures", "Music"});
    const std::string newline = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    if (!text.empty() && text.back() != '\n')
        text += newline;
    return text + ListSections(saver, music, newline);
}

// The file is complete before it takes the place of an older one, whose owner and mode
// it keeps.
void WriteSettings(const fs::path& file, const std::string& text)
{
    config::IniFile ini(file.string());
    ini.LoadFromBytes(text);
    if (!ini.Flush())
        throw std::runtime_error("cannot write " + file.string() + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();  // an empty file inserts nothing, which is no failure here
    return text.str();
}

int RunNew(const std::vector<std::string>& args)
{
    NewSaver saver;
    std::string folderArg;
    bool nameGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--name" && hasValue) {
            saver.name = args[++i];
            nameGiven = true;
        } else if (a == "--pictures" && hasValue) {
            saver.pictures.push_back(AbsoluteFolder(args[++i]));
        } else if (a == "--music" && hasValue && saver.music.empty()) {
            saver.music = AbsoluteFolder(args[++i]);
        } else if (a == "--no-captions") {
            saver.captions = false;
        } else if (a == "--program" && hasValue) {
            saver.program = args[++i];
        } else if (a == "--idle" && hasValue) {
            if (!ParseIdleMinutes(args[++i], saver.idleMinutes))
                return UsageError("--idle takes whole minutes from 1 to " + std::to_string(kMaxIdleMinutes));
        } else if (a == "--xscreensaver") {
            saver.xscreensaver = true;
        } else if (a == "--update") {
            saver.update = true;
        } else if (a == "--no-fill") {
            saver.blurFill = false;
        } else if (a == "--no-pairs") {
            saver.pairPortraits = false;
        } else if (a == "--no-every-monitor") {
            saver.everyMonitor = false;
        } else if (a == "--no-motion") {
            saver.motion = false;
        } else if (!a.empty() && a[0] != '-' && folderArg.empty()) {
            folderArg = a;
        } else {
            return UsageError("unexpected argument '" + a + "'");
        }
    }
    if (folderArg.empty())
        return UsageError("no folder for the saver");
    if (!nameGiven || !IsSaverName(saver.name))
        return UsageError("--name must give a saver name (no '/')");
    if (saver.pictures.empty())
        return UsageError("at least one --pictures folder is needed");

    for (const fs::path& folder : saver.pictures) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            return Fail("no folder " + folder.string());
        if (const std::string refusal = MediaKeyRefusal(folder.string()); !refusal.empty())
            return Fail("the folder " + folder.string() + " cannot be listed in a settings file: " + refusal);
    }
    std::error_code ec;
    if (!saver.music.empty() && !fs::is_directory(saver.music, ec))
        return Fail("no folder " + saver.music.string());
    if (const std::string refusal = ProgramRefusal(saver.program); !refusal.empty())
        return Fail(refusal);
    const fs::path idleProgram = DefaultIdleProgram();
    if (const std::string refusal = saver.idleMinutes ? IdleProgramRefusal(idleProgram) : ""; !refusal.empty())
        return Fail(refusal);
    saver.folder = AbsoluteFolder(folderArg);
    const fs::path link = saver.folder / saver.name;
    if (const std::string refusal = SaverLinkRefusal(link); !refusal.empty())
        return Fail(refusal);
    if (const std::string refusal = xscreensaver::EntryRefusal(saver.name, link.string());
        saver.xscreensaver && !refusal.empty())
        return Fail(refusal);

    // Made again, a saver would lose what its settings dialog changed: only the lists are
    // replaced, and only when asked.
    const fs::path settings = saver.folder / (saver.name + ".002");
    const bool exists = fs::exists(fs::symlink_status(settings, ec));
    if (exists && !saver.update)
        return Fail(settings.string() + " exists: not replaced (--update gives it the new lists and keeps its other settings)");

    const std::vector<std::string> music = saver.music.empty() ? std::vector<std::string>() : MusicFiles(saver.music);
    if (!saver.music.empty() && music.empty())
        std::fprintf(stderr, "imagesaver-tool new: no music file in %s; the saver plays none\n", saver.music.c_str());
    try {
        fs::create_directories(saver.folder);
        WriteSettings(settings, exists ? UpdatedText(ReadWhole(settings), saver, music) : SettingsText(saver, music));
        PlaceSaverLink(saver.program, link);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
    std::printf("%s\n", link.c_str());
    try {
        if (saver.xscreensaver)
            xscreensaver::ListSaver(link, false);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
    if (saver.idleMinutes) {
        try {
            std::printf("%s", InstallIdleStarter(idleProgram, link, saver.name, saver.idleMinutes).c_str());
        } catch (const std::exception& error) {
            return Fail(error.what());
        }
    }
    return 0;
}

const ToolCommandRegistration kNew({"new", kUsage, RunNew});

}  // namespace
