#pragma once
// The settings record of a saver, and the schema that describes every field: where it is
// read from, its type, its default and whether the settings dialog writes it back.
// ReadSettings, WriteSettings and `imagesaver-tool settings` all walk the schema.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "config/effect_list.h"
#include "graphics/color.h"

struct TSaverSetting {
    std::vector<std::string> PictureList;
    uint8_t ImageSize = 0;
    bool AllowReverseTransition = false;
    bool ClearOldImage = false;
    int32_t ImageInterval = 3;
    TColor BackgroundColor = 0;
    std::string PicturePath;
    std::vector<std::string> MusicList;
    bool PlayMusic = true;
    bool RandomMusic = false;
    bool LoopMusic = true;
    std::string MusicPath;
    int32_t EffectSpeed2 = 3;
    TEffectSet UseEffects = ParseEffectList(DefaultUseEffects);
    bool CaptionForceHide = false;
    uint8_t CaptionPosition = 0;
    int32_t CaptionX = 10;
    int32_t CaptionY = 10;
    std::string CaptionFontName = "MS Sans Serif";
    int32_t CaptionFontSize = 9;
    TColor CaptionFontColor = 16777215;
    bool CaptionFontBold = false;
    bool CaptionFontItalic = false;
    bool CaptionFontUnderline = false;
    bool CaptionFontStrikeout = false;
    bool MouseMove = false;
    bool MousePress = true;
    bool KeyboardPress = true;
    bool ShowCursor = false;
    bool OnlyEscKeyExit = false;
    int32_t FlashSize = 0;
    int32_t FlashQuality = 1;
    int32_t FlashColor = 0;
    bool FlashMute = false;
    int32_t FlashStopTime = 10;
    int32_t FlashDownloadTime = 20;
    bool FlashPreview = true;
    int32_t VideoSize = 0;
    bool VideoMute = false;
    int32_t VideoDownloadTime = 20;
    bool VideoShowStatus = true;
    bool VideoPreview = false;
    bool WebImage = true;
    bool WebSound = true;
    bool WebVideo = true;
    bool WebScript = true;
    bool WebActiveX = true;
    bool WebOffline = false;
    bool WebHideScrollBar = true;
    bool WebFlatBorder = true;
    bool WebStopPopup = true;
    int32_t WebInterval = 10;
    int32_t WebMaxInterval = 15;
    bool WebShowStatus = true;
    bool WebLastPage = false;
    std::string ScrName = "Screensaver Setting";
    bool RandomPosition = false;
    std::string BuildName;
    std::string BuildAuthor;
    std::string BuildWebsite;
    std::string BuildEmail;
    std::string IconFile;
    bool ImageEncrypt = false;
    bool HideOrvaneText = false;
    bool Build_NotCreateIcons = false;
    bool Build_DisableSetupPrompt = false;
    bool NoUserSetting = false;
    std::string TempImageFile;
    bool Back_Mode_UseColor = true;
    bool Back_Image_UseTiled = true;
    std::string Back_Image_Filename;
    std::string Back_Image_Path;
    std::string Author;
    std::string Website;
    std::string ScrEmail;
    bool MediaPlayerMp3 = false;
    bool TransparentMode = false;
    TColor TransparentModeColor = 0;
    bool ShowSplash = false;
    std::string SplashImage;
    bool ImageSameMonitor = true;
    bool FlashSameMonitor = true;
    bool VideoSameMonitor = true;
    bool WebSameMonitor = true;
    uint8_t ImageSequence = 1;
    uint8_t FlashSequence = 0;
    uint8_t VideoSequence = 0;
    uint8_t WebSequence = 0;
    bool Build_UseBanner = false;
    bool Build_HideTitle = false;
    std::string Build_BannerTips;
    std::string Build_BannerURL;
    std::string Build_BannerImage = "orvanebanner.jpg";
    bool Build_UseStaticPreview = false;
    std::string Build_StaticImage;
    std::string Build_ReadmeText;
    bool Build_AddPassword = false;
    std::string InstallPassword;
    // Beyond the original file format; absent keys keep the original behaviour.
    bool FolderScan = false;     // a picture folder gives its whole tree, every readable format
    bool SmoothScaling = false;  // pictures shrunk to fit are area-averaged, not decimated
};

enum class SettingType { Boolean, Byte, Integer, Color, String, StringList, EffectSet };

// Which folder a default is relative to.
enum class DefaultBase { None, InstallFolder, ProgramFolder };

struct SettingField {
    const char* name;          // the field's name, also its name in the tool's output
    SettingType type;
    const char* section;       // section of the key; for the lists the media section;
                               // nullptr for a field that is not in the file
    const char* key;           // nullptr for the lists and fields not in the file
    const char* defaultText;   // the default as the file would hold it
    DefaultBase defaultBase;   // defaultText is appended to this folder
    int writeOrder;            // position in WriteSettings (1 = first); 0 = never written
    std::variant<bool TSaverSetting::*, uint8_t TSaverSetting::*, int32_t TSaverSetting::*,
                 TColor TSaverSetting::*, std::string TSaverSetting::*,
                 std::vector<std::string> TSaverSetting::*, TEffectSet TSaverSetting::*>
        member;
};

// Every field of TSaverSetting, in the record's order.
const std::vector<SettingField>& SaverSettingSchema();

// The schema entries that WriteSettings writes, in the order it writes them.
std::vector<const SettingField*> WrittenFieldsInOrder();
