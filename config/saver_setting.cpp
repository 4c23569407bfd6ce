#include "config/saver_setting.h"

#include <algorithm>

namespace {

using T = SettingType;
using B = DefaultBase;

// FIELD(name, type, section, key, default, write position): one line per field of the
// record, in its order. Write positions follow the order in which the settings dialog's
// write-back has always written the keys; files are compared by eye against older ones.
#define FIELD(name, type, section, key, def, order) \
    SettingField { #name, type, section, key, def, B::None, order, &TSaverSetting::name }
#define FIELD_IN(base, name, type, section, key, def, order) \
    SettingField { #name, type, section, key, def, base, order, &TSaverSetting::name }

const std::vector<SettingField> kSchema = {
    FIELD(PictureList, T::StringList, "Pictures", nullptr, "", 0),
    FIELD(ImageSize, T::Byte, "Set", "ImageSize", "0", 1),
    FIELD(AllowReverseTransition, T::Boolean, "Set", "AllowReverseTransition", "0", 6),
    FIELD(ClearOldImage, T::Boolean, "Set", "ClearOldImage", "0", 7),
    FIELD(ImageInterval, T::Integer, "Set", "ImageInterval", "3", 11),
    FIELD(BackgroundColor, T::Color, "Set", "BackgroundColor", "0", 12),
    FIELD(PicturePath, T::String, "Set", "PicturePath", "", 14),
    FIELD(MusicList, T::StringList, "Music", nullptr, "", 0),
    FIELD(PlayMusic, T::Boolean, "Set", "PlayMusic", "1", 8),
    FIELD(RandomMusic, T::Boolean, "Set", "RandomMusic", "0", 9),
    FIELD(LoopMusic, T::Boolean, "Set", "LoopMusic", "1", 10),
    FIELD(MusicPath, T::String, "Set", "MusicPath", "", 15),
    FIELD(EffectSpeed2, T::Integer, "Set", "EffectSpeed2", "3", 13),
    FIELD(UseEffects, T::EffectSet, "set", "useeffects", DefaultUseEffects, 0),
    FIELD(CaptionForceHide, T::Boolean, "Caption", "ForceHide", "0", 16),
    FIELD(CaptionPosition, T::Byte, "Caption", "Position", "0", 17),
    FIELD(CaptionX, T::Integer, "Caption", "X", "10", 18),
    FIELD(CaptionY, T::Integer, "Caption", "Y", "10", 19),
    FIELD(CaptionFontName, T::String, "Caption", "FontName", "MS Sans Serif", 20),
    FIELD(CaptionFontSize, T::Integer, "Caption", "FontSize", "9", 21),
    FIELD(CaptionFontColor, T::Color, "Caption", "FontColor", "16777215", 22),
    FIELD(CaptionFontBold, T::Boolean, "Caption", "FontBold", "0", 23),
    FIELD(CaptionFontItalic, T::Boolean, "Caption", "FontItalic", "0", 24),
    FIELD(CaptionFontUnderline, T::Boolean, "Caption", "FontUnderline", "0", 25),
    FIELD(CaptionFontStrikeout, T::Boolean, "Caption", "FontStrikeout", "0", 26),
    FIELD(MouseMove, T::Boolean, "Set", "MouseMove", "0", 27),
    FIELD(MousePress, T::Boolean, "Set", "MousePress", "1", 28),
    FIELD(KeyboardPress, T::Boolean, "Set", "KeyboardPress", "1", 29),
    FIELD(ShowCursor, T::Boolean, "Set", "ShowCursor", "0", 30),
    FIELD(OnlyEscKeyExit, T::Boolean, "Set", "OnlyEscKeyExit", "0", 31),
    FIELD(FlashSize, T::Integer, "Set", "FlashSize", "0", 33),
    FIELD(FlashQuality, T::Integer, "Set", "FlashQuality", "1", 34),
    FIELD(FlashColor, T::Integer, "Set", "FlashColor", "0", 35),
    FIELD(FlashMute, T::Boolean, "Set", "FlashMute", "0", 32),
    FIELD(FlashStopTime, T::Integer, "Set", "FlashStopTime", "10", 36),
    FIELD(FlashDownloadTime, T::Integer, "Set", "FlashDownloadTime", "20", 37),
    FIELD(FlashPreview, T::Boolean, "Set", "FlashPreview", "1", 43),
    FIELD(VideoSize, T::Integer, "Set", "VideoSize", "0", 39),
    FIELD(VideoMute, T::Boolean, "Set", "VideoMute", "0", 38),
    FIELD(VideoDownloadTime, T::Integer, "Set", "VideoDownloadTime", "20", 40),
    FIELD(VideoShowStatus, T::Boolean, "Set", "VideoShowStatus", "1", 41),
    FIELD(VideoPreview, T::Boolean, "Set", "VideoPreview", "0", 42),
    FIELD(WebImage, T::Boolean, "Set", "WebImage", "1", 44),
    FIELD(WebSound, T::Boolean, "Set", "WebSound", "1", 45),
    FIELD(WebVideo, T::Boolean, "Set", "WebVideo", "1", 46),
    FIELD(WebScript, T::Boolean, "Set", "WebScript", "1", 47),
    FIELD(WebActiveX, T::Boolean, "Set", "WebActiveX", "1", 48),
    FIELD(WebOffline, T::Boolean, "Set", "WebOffline", "0", 49),
    FIELD(WebHideScrollBar, T::Boolean, "Set", "WebHideScrollBar", "1", 50),
    FIELD(WebFlatBorder, T::Boolean, "Set", "WebFlatBorder", "1", 51),
    FIELD(WebStopPopup, T::Boolean, "Set", "WebStopPopup", "1", 52),
    FIELD(WebInterval, T::Integer, "Set", "WebInterval", "10", 53),
    FIELD(WebMaxInterval, T::Integer, "Set", "WebMaxInterval", "15", 54),
    FIELD(WebShowStatus, T::Boolean, "Set", "WebShowStatus", "1", 55),
    FIELD(WebLastPage, T::Boolean, "Set", "WebLastPage", "0", 56),
    FIELD(ScrName, T::String, "Set", "ScrName", "Screensaver Setting", 58),
    FIELD(RandomPosition, T::Boolean, "Set", "RandomPosition", "0", 57),
    FIELD(BuildName, T::String, "Set", "BuildName", "", 59),
    FIELD(BuildAuthor, T::String, "Set", "BuildAuthor", "", 60),
    FIELD(BuildWebsite, T::String, "Set", "BuildWebsite", "", 61),
    FIELD(BuildEmail, T::String, "Set", "BuildEmail", "", 62),
    FIELD(IconFile, T::String, "Set", "IconFile", "", 63),
    FIELD(ImageEncrypt, T::Boolean, "Set", "ImageEncrypt", "0", 64),
    FIELD(HideOrvaneText, T::Boolean, "Set", "HideOrvaneText", "0", 65),
    FIELD(Build_NotCreateIcons, T::Boolean, "Set", "Build_NotCreateIcons", "0", 66),
    FIELD(Build_DisableSetupPrompt, T::Boolean, "Set", "Build_DisableSetupPrompt", "0", 67),
    FIELD(NoUserSetting, T::Boolean, "Set", "NoUserSetting", "0", 69),
    FIELD_IN(B::ProgramFolder, TempImageFile, T::String, nullptr, nullptr, "tempimagefile", 0),
    FIELD(Back_Mode_UseColor, T::Boolean, "Set", "Back_Mode_UseColor", "1", 72),
    FIELD(Back_Image_UseTiled, T::Boolean, "Set", "Back_Image_UseTiled", "1", 73),
    FIELD(Back_Image_Filename, T::String, "Set", "Back_Image_Filename", "", 74),
    FIELD_IN(B::InstallFolder, Back_Image_Path, T::String, "Set", "Back_Image_Path", "background/", 75),
    FIELD(Author, T::String, "Set", "Author", "", 0),
    FIELD(Website, T::String, "Set", "Website", "", 0),
    FIELD(ScrEmail, T::String, "Set", "ScrEmail", "", 0),
    FIELD(MediaPlayerMp3, T::Boolean, "Set", "MediaPlayerMp3", "0", 76),
    FIELD(TransparentMode, T::Boolean, "Set", "TransparentMode", "0", 77),
    FIELD(TransparentModeColor, T::Color, "Set", "TransparentModeColor", "0", 78),
    FIELD(ShowSplash, T::Boolean, "Set", "ShowSplash", "0", 79),
    FIELD(SplashImage, T::String, "Set", "SplashImage", "", 80),
    FIELD(ImageSameMonitor, T::Boolean, "Set", "ImageSameMonitor", "1", 81),
    FIELD(FlashSameMonitor, T::Boolean, "Set", "FlashSameMonitor", "1", 82),
    FIELD(VideoSameMonitor, T::Boolean, "Set", "VideoSameMonitor", "1", 83),
    FIELD(WebSameMonitor, T::Boolean, "Set", "WebSameMonitor", "1", 84),
    FIELD(ImageSequence, T::Byte, "Set", "ImageSequence", "1", 2),
    FIELD(FlashSequence, T::Byte, "Set", "FlashSequence", "0", 3),
    FIELD(VideoSequence, T::Byte, "Set", "VideoSequence", "0", 4),
    FIELD(WebSequence, T::Byte, "Set", "WebSequence", "0", 5),
    FIELD(Build_UseBanner, T::Boolean, "Set", "Build_UseBanner", "0", 0),
    FIELD(Build_HideTitle, T::Boolean, "Set", "Build_HideTitle", "0", 0),
    FIELD(Build_BannerTips, T::String, "Set", "Build_BannerTips", "", 0),
    FIELD(Build_BannerURL, T::String, "Set", "Build_BannerURL", "", 0),
    FIELD(Build_BannerImage, T::String, "Set", "Build_BannerImage", "orvanebanner.jpg", 0),
    FIELD(Build_UseStaticPreview, T::Boolean, "Set", "Build_UseStaticPreview", "0", 0),
    FIELD(Build_StaticImage, T::String, "Set", "Build_StaticImage", "", 0),
    FIELD(Build_ReadmeText, T::String, "Set", "Build_ReadmeText", "", 71),
    FIELD(Build_AddPassword, T::Boolean, "Set", "Build_AddPassword", "0", 68),
    FIELD(InstallPassword, T::String, "Set", "InstallPassword", "", 70),
    // Not written by the dialog: the file keeps whatever the author put there.
    FIELD(FolderScan, T::Boolean, "Set", "FolderScan", "0", 0),
    FIELD(SmoothScaling, T::Boolean, "Set", "SmoothScaling", "0", 0),
};

#undef FIELD
#undef FIELD_IN

}  // namespace

const std::vector<SettingField>& SaverSettingSchema()
{
    return kSchema;
}

std::vector<const SettingField*> WrittenFieldsInOrder()
{
    std::vector<const SettingField*> fields;
    for (const SettingField& f : kSchema) {
        if (f.writeOrder > 0)
            fields.push_back(&f);
    }
    std::sort(fields.begin(), fields.end(),
              [](const SettingField* a, const SettingField* b) { return a->writeOrder < b->writeOrder; });
    return fields;
}
