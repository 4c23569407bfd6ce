/*
 * Ties each TSaverSetting field to its section, key, default text, default folder and write
 * position, and provides the functions that use this table. SaverSettingSchema keeps the table,
 * built by MakeSchema, in a function-local static. The constructor walks the table to give a new
 * record its plain defaults. ApplyDefault turns one entry's text into the field's type through a
 * member pointer. WrittenFieldsInOrder selects the entries with a positive write position and
 * orders them. Fields with a folder base get their defaults only when a caller passes that folder
 * to ApplyDefault.
 */
#include "config/saver_setting.h"

#include <algorithm>
#include <type_traits>

#include "config/ini_file.h"

namespace {

using B = DefaultBase;

// FIELD(name, section, key, default, write position): one line per field of the
// record, in its order. Write positions follow the order in which the settings dialog's
// write-back has always written the keys; files are compared by eye against older ones.
#define FIELD(name, section, key, def, order) \
    SettingField { #name, section, key, def, B::None, order, &TSaverSetting::name }
// FIELD_IN is FIELD with a chosen DefaultBase; both stringize name, so an entry's name always
// matches the member's spelling.
#define FIELD_IN(base, name, section, key, def, order) \
    SettingField { #name, section, key, def, base, order, &TSaverSetting::name }

// The defaults are written here only: a new record takes them from this table. Built on
// first use, as the global record is constructed before this file's own globals may be.
std::vector<SettingField> MakeSchema()
{
    // Each member pointer must have one of the variant's types, so a field of any other type fails
    // to build here. A write position of 0 keeps a key out of WriteSettings, as for the lists,
    // UseEffects, Author, Website, ScrEmail, the banner and static-preview keys, FolderScan and
    // SmoothScaling. TempImageFile has neither section nor key: it only takes its default,
    // "tempimagefile" under the program folder.
    return {
        FIELD(PictureList, "Pictures", nullptr, "", 0),
        FIELD(ImageSize, "Set", "ImageSize", "0", 1),
        FIELD(AllowReverseTransition, "Set", "AllowReverseTransition", "0", 6),
        FIELD(ClearOldImage, "Set", "ClearOldImage", "0", 7),
        FIELD(ImageInterval, "Set", "ImageInterval", "3", 11),
        FIELD(BackgroundColor, "Set", "BackgroundColor", "0", 12),
        FIELD(PicturePath, "Set", "PicturePath", "", 14),
        FIELD(MusicList, "Music", nullptr, "", 0),
        FIELD(PlayMusic, "Set", "PlayMusic", "1", 8),
        FIELD(RandomMusic, "Set", "RandomMusic", "0", 9),
        FIELD(LoopMusic, "Set", "LoopMusic", "1", 10),
        FIELD(MusicPath, "Set", "MusicPath", "", 15),
        FIELD(EffectSpeed2, "Set", "EffectSpeed2", "3", 13),
        FIELD(UseEffects, "set", "useeffects", DefaultUseEffects, 0),
        FIELD(CaptionForceHide, "Caption", "ForceHide", "0", 16),
        FIELD(CaptionPosition, "Caption", "Position", "0", 17),
        FIELD(CaptionX, "Caption", "X", "10", 18),
        FIELD(CaptionY, "Caption", "Y", "10", 19),
        FIELD(CaptionFontName, "Caption", "FontName", "MS Sans Serif", 20),
        FIELD(CaptionFontSize, "Caption", "FontSize", "9", 21),
        FIELD(CaptionFontColor, "Caption", "FontColor", "16777215", 22),
        FIELD(CaptionFontBold, "Caption", "FontBold", "0", 23),
        FIELD(CaptionFontItalic, "Caption", "FontItalic", "0", 24),
        FIELD(CaptionFontUnderline, "Caption", "FontUnderline", "0", 25),
        FIELD(CaptionFontStrikeout, "Caption", "FontStrikeout", "0", 26),
        FIELD(MouseMove, "Set", "MouseMove", "0", 27),
        FIELD(MousePress, "Set", "MousePress", "1", 28),
        FIELD(KeyboardPress, "Set", "KeyboardPress", "1", 29),
        FIELD(ShowCursor, "Set", "ShowCursor", "0", 30),
        FIELD(OnlyEscKeyExit, "Set", "OnlyEscKeyExit", "0", 31),
        FIELD(FlashSize, "Set", "FlashSize", "0", 33),
        FIELD(FlashQuality, "Set", "FlashQuality", "1", 34),
        FIELD(FlashColor, "Set", "FlashColor", "0", 35),
        FIELD(FlashMute, "Set", "FlashMute", "0", 32),
        FIELD(FlashStopTime, "Set", "FlashStopTime", "10", 36),
        FIELD(FlashDownloadTime, "Set", "FlashDownloadTime", "20", 37),
        FIELD(FlashPreview, "Set", "FlashPreview", "1", 43),
        FIELD(VideoSize, "Set", "VideoSize", "0", 39),
        FIELD(VideoMute, "Set", "VideoMute", "0", 38),
        FIELD(VideoDownloadTime, "Set", "VideoDownloadTime", "20", 40),
        FIELD(VideoShowStatus, "Set", "VideoShowStatus", "1", 41),
        FIELD(VideoPreview, "Set", "VideoPreview", "0", 42),
        FIELD(WebImage, "Set", "WebImage", "1", 44),
        FIELD(WebSound, "Set", "WebSound", "1", 45),
        FIELD(WebVideo, "Set", "WebVideo", "1", 46),
        FIELD(WebScript, "Set", "WebScript", "1", 47),
        FIELD(WebActiveX, "Set", "WebActiveX", "1", 48),
        FIELD(WebOffline, "Set", "WebOffline", "0", 49),
        FIELD(WebHideScrollBar, "Set", "WebHideScrollBar", "1", 50),
        FIELD(WebFlatBorder, "Set", "WebFlatBorder", "1", 51),
        FIELD(WebStopPopup, "Set", "WebStopPopup", "1", 52),
        FIELD(WebInterval, "Set", "WebInterval", "10", 53),
        FIELD(WebMaxInterval, "Set", "WebMaxInterval", "15", 54),
        FIELD(WebShowStatus, "Set", "WebShowStatus", "1", 55),
        FIELD(WebLastPage, "Set", "WebLastPage", "0", 56),
        FIELD(ScrName, "Set", "ScrName", "Screensaver Setting", 58),
        FIELD(RandomPosition, "Set", "RandomPosition", "0", 57),
        FIELD(BuildName, "Set", "BuildName", "", 59),
        FIELD(BuildAuthor, "Set", "BuildAuthor", "", 60),
        FIELD(BuildWebsite, "Set", "BuildWebsite", "", 61),
        FIELD(BuildEmail, "Set", "BuildEmail", "", 62),
        FIELD(IconFile, "Set", "IconFile", "", 63),
        FIELD(ImageEncrypt, "Set", "ImageEncrypt", "0", 64),
        FIELD(HideOrvaneText, "Set", "HideOrvaneText", "0", 65),
        FIELD(Build_NotCreateIcons, "Set", "Build_NotCreateIcons", "0", 66),
        FIELD(Build_DisableSetupPrompt, "Set", "Build_DisableSetupPrompt", "0", 67),
        FIELD(NoUserSetting, "Set", "NoUserSetting", "0", 69),
        FIELD_IN(B::ProgramFolder, TempImageFile, nullptr, nullptr, "tempimagefile", 0),
        FIELD(Back_Mode_UseColor, "Set", "Back_Mode_UseColor", "1", 72),
        FIELD(Back_Image_UseTiled, "Set", "Back_Image_UseTiled", "1", 73),
        FIELD(Back_Image_Filename, "Set", "Back_Image_Filename", "", 74),
        FIELD_IN(B::InstallFolder, Back_Image_Path, "Set", "Back_Image_Path", "background/", 75),
        FIELD(Author, "Set", "Author", "", 0),
        FIELD(Website, "Set", "Website", "", 0),
        FIELD(ScrEmail, "Set", "ScrEmail", "", 0),
        FIELD(MediaPlayerMp3, "Set", "MediaPlayerMp3", "0", 76),
        FIELD(TransparentMode, "Set", "TransparentMode", "0", 77),
        FIELD(TransparentModeColor, "Set", "TransparentModeColor", "0", 78),
        FIELD(ShowSplash, "Set", "ShowSplash", "0", 79),
        FIELD(SplashImage, "Set", "SplashImage", "", 80),
        FIELD(ImageSameMonitor, "Set", "ImageSameMonitor", "1", 81),
        FIELD(FlashSameMonitor, "Set", "FlashSameMonitor", "1", 82),
        FIELD(VideoSameMonitor, "Set", "VideoSameMonitor", "1", 83),
        FIELD(WebSameMonitor, "Set", "WebSameMonitor", "1", 84),
        FIELD(ImageSequence, "Set", "ImageSequence", "1", 2),
        FIELD(FlashSequence, "Set", "FlashSequence", "0", 3),
        FIELD(VideoSequence, "Set", "VideoSequence", "0", 4),
        FIELD(WebSequence, "Set", "WebSequence", "0", 5),
        FIELD(Build_UseBanner, "Set", "Build_UseBanner", "0", 0),
        FIELD(Build_HideTitle, "Set", "Build_HideTitle", "0", 0),
        FIELD(Build_BannerTips, "Set", "Build_BannerTips", "", 0),
        FIELD(Build_BannerURL, "Set", "Build_BannerURL", "", 0),
        FIELD(Build_BannerImage, "Set", "Build_BannerImage", "orvanebanner.jpg", 0),
        FIELD(Build_UseStaticPreview, "Set", "Build_UseStaticPreview", "0", 0),
        FIELD(Build_StaticImage, "Set", "Build_StaticImage", "", 0),
        FIELD(Build_ReadmeText, "Set", "Build_ReadmeText", "", 71),
        FIELD(Build_AddPassword, "Set", "Build_AddPassword", "0", 68),
        FIELD(InstallPassword, "Set", "InstallPassword", "", 70),
        // Not written by the dialog: the file keeps whatever the author put there.
        FIELD(FolderScan, "Set", "FolderScan", "0", 0),
        FIELD(SmoothScaling, "Set", "SmoothScaling", "0", 0),
        // The dialog's page of captions writes these when they change.
        FIELD(CaptionSource, "Caption", "Source", "0", kWrittenWhenChanged),
        FIELD(CaptionStyle, "Caption", "Style", "0", kWrittenWhenChanged),
        FIELD(CaptionScreenSize, "Caption", "ScreenSize", "0", kWrittenWhenChanged),
        // The dialog's page of photo keys writes these when they change.
        FIELD(BlurFill, "Set", "BlurFill", "0", kWrittenWhenChanged),
        FIELD(PairPortraits, "Set", "PairPortraits", "0", kWrittenWhenChanged),
        FIELD(EveryMonitor, "Set", "EveryMonitor", "0", kWrittenWhenChanged),
        // The dialog's box writes it when it changes.
        FIELD(Motion, "Set", "Motion", "0", kWrittenWhenChanged),
    };
}

#undef FIELD
#undef FIELD_IN

}  // namespace

// TempImageFile and Back_Image_Path are the only fields with a folder base, and both are strings,
// so they stay empty until a caller applies their defaults with the folder.
TSaverSetting::TSaverSetting()
{
    // A path default waits for its folder, which is known once the paths are found.
    for (const SettingField& field : SaverSettingSchema())
        if (field.defaultBase == DefaultBase::None)
            ApplyDefault(field, *this);
}

// For a field without a base the constructor passes no folder, so folder + defaultText is just the
// text. With a folder "/usr/share/s/", Back_Image_Path becomes "/usr/share/s/background/".
void ApplyDefault(const SettingField& field, TSaverSetting& s, const std::string& folder)
{
    // std::visit hands the lambda the member pointer that the entry holds. V is the field's type
    // with the reference from s.*member removed, so each branch is chosen at compile time.
    std::visit(
        [&](auto member) {
            using V = std::remove_reference_t<decltype(s.*member)>;
            // UseEffects alone is a TEffectSet, parsed from DefaultUseEffects. The list types
            // match no branch and are left as they are. Every other type takes StrToInt of the
            // text, cast to it: "16777215" for CaptionFontColor gives 16777215, "1" for a bool
            // gives true, and text that is not an integer gives 0.
            if constexpr (std::is_same_v<V, std::string>)
                s.*member = folder + field.defaultText;
            else if constexpr (std::is_same_v<V, TEffectSet>)
                s.*member = ParseEffectList(field.defaultText);
            else if constexpr (!std::is_same_v<V, std::vector<std::string>>)
                s.*member = static_cast<V>(config::StrToInt(field.defaultText).value_or(0));
        },
        field.member);
}

// Every caller shares this one vector, so the SettingField pointers that WrittenFieldsInOrder
// returns stay valid for the rest of the program.
const std::vector<SettingField>& SaverSettingSchema()
{
    // It is initialized once on the first call, even when several threads make that call at the
    // same time; later calls return it unchanged.
    static const std::vector<SettingField> schema = MakeSchema();
    return schema;
}

// Example: ImageSize (1) comes first, then ImageSequence through WebSequence (2 to 5), though they
// are declared near the end, and then AllowReverseTransition (6).
std::vector<const SettingField*> WrittenFieldsInOrder()
{
    std::vector<const SettingField*> fields;
    for (const SettingField& f : SaverSettingSchema()) {
        // A positive position selects the field, so both 0 (never written) and kWrittenWhenChanged
        // (-1) are left out here.
        if (f.writeOrder > 0)
            fields.push_back(&f);
    }
    // std::sort is not stable, but the positive positions in the table are all distinct, so the
    // result has only one order.
    std::sort(fields.begin(), fields.end(),
              [](const SettingField* a, const SettingField* b) { return a->writeOrder < b->writeOrder; });
    return fields;
}
