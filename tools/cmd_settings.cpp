// imagesaver-tool settings: prints what a saver reads from its settings file, as one JSON
// object: every field of the settings record under its own name, then the paths.
#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>

#include "config/ini_file.h"
#include "config/ini_registry.h"
#include "config/settings.h"
#include "config/utils.h"
#include "platform/linux/linux_services.h"
#include "tools/command.h"

namespace {

// A JSON string: quotes, backslashes and control characters escaped; bytes that are not
// UTF-8 (file names may hold any) become U+FFFD so that the output is always valid JSON.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
            if (len && i + len <= text.size() && config::IsValidUtf8(std::string_view(text).substr(i, len))) {
                out.append(text, i, len);
                i += len;
            } else {
                out += "\xEF\xBF\xBD";
                ++i;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

std::string JsonStringArray(const std::vector<std::string>& list)
{
    if (list.empty())
        return "[]";
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + JsonString(list[i]);
    return out + "]";
}

std::string JsonValue(const SettingField& field, const TSaverSetting& s)
{
    return std::visit(
        [&](auto member) -> std::string {
            const auto& v = s.*member;
            using V = std::remove_cv_t<std::remove_reference_t<decltype(v)>>;
            if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, std::string>) {
                return JsonString(v);
            } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
                return JsonStringArray(v);
            } else if constexpr (std::is_same_v<V, TEffectSet>) {
                std::string out = "[";
                for (size_t n = 0; n < v.size(); ++n) {
                    if (v.test(n))
                        out += (out.size() > 1 ? ", " : "") + std::to_string(n);
                }
                return out + "]";
            } else {
                return std::to_string(v);  // Byte, Integer, TColor
            }
        },
        field.member);
}

int RunSettings(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return ToolUsageError("settings", "takes one saver program or settings file");
    std::error_code ec;
    std::filesystem::path given = std::filesystem::absolute(args[0], ec);
    if (ec)
        return ToolFailed("settings", "cannot use the path '" + args[0] + "': " + ec.message());
    // A settings file stands in for its program: same folder, same name.
    std::string program = given.lexically_normal().string();
    if (program.size() > 4 && program.ends_with(".002"))
        program.resize(program.size() - 4);
    SetProgramFileName(program);
    platform::linux_impl::InstallLinuxServices();
    config::InstallIniRegistry();
    std::vector<DroppedEntry> dropped;
    LoadSaverSettings(&dropped);
    // The saver would run on defaults; an author checking it wants to know.
    if (!SettingsIni.LoadError().empty())
        return ToolFailed("settings", "cannot read '" + SettingsFileName + "': " + SettingsIni.LoadError());
    if (!FileExists(SettingsFileName))
        return ToolFailed("settings", "no settings file '" + SettingsFileName + "' (the saver would read its defaults)");
    // Why a show may be emptier than its author meant.
    for (const DroppedEntry& d : dropped)
        std::fprintf(stderr, "imagesaver-tool settings: [%s] %s: %s\n", d.section.c_str(), d.entry.c_str(),
                     d.reason.c_str());
    if (SaverSetting.PictureList.empty())
        std::fprintf(stderr, "imagesaver-tool settings: the picture list is empty; the show has nothing to show\n");

    std::string out = "{\n";
    for (const SettingField& field : SaverSettingSchema())
        out += std::string("  \"") + field.name + "\": " + JsonValue(field, SaverSetting) + ",\n";
    out += "  \"SaverName\": " + JsonString(SaverName) + ",\n";
    out += "  \"ProgramFolder\": " + JsonString(ProgramFolder) + ",\n";
    out += "  \"InstallFolder\": " + JsonString(InstallFolder) + ",\n";
    out += "  \"SettingsFileName\": " + JsonString(SettingsFileName) + "\n}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::ferror(stdout) ? 1 : 0;
}

const ToolCommandRegistration registration({
    "settings",
    "settings <saver program or .002 file>   print what the saver reads from its settings, as JSON",
    RunSettings,
});

}  // namespace
