#pragma once
// The settings record of a saver, and the schema that describes every field: where it is
// read from, its type, its default and whether the settings dialog writes it back.
// ReadSettings, WriteSettings and `imagesaver-tool settings` all walk the schema, and a new
// record takes its defaults from it.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "config/effect_list.h"
#include "config/section_values.h"
#include "graphics/color.h"

struct TSaverSetting {
    // Every field starts at its default in the schema below.
    TSaverSetting();

    std::vector<std::string> PictureList;
    uint8_t ImageSize;
    bool AllowReverseTransition;
    bool ClearOldImage;
    int32_t ImageInterval;
    TColor BackgroundColor;
    std::string PicturePath;
    std::vector<std::string> MusicList;
    bool PlayMusic;
    bool RandomMusic;
    bool LoopMusic;
    std::string MusicPath;
    int32_t EffectSpeed2;
    TEffectSet UseEffects;
    bool CaptionForceHide;
    uint8_t CaptionPosition;
    int32_t CaptionX;
    int32_t CaptionY;
    std::string CaptionFontName;
    int32_t CaptionFontSize;
    TColor CaptionFontColor;
    bool CaptionFontBold;
    bool CaptionFontItalic;
    bool CaptionFontUnderline;
    bool CaptionFontStrikeout;
    bool MouseMove;
    bool MousePress;
    bool KeyboardPress;
    bool ShowCursor;
    bool OnlyEscKeyExit;
    int32_t FlashSize;
    int32_t FlashQuality;
    int32_t FlashColor;
    bool FlashMute;
    int32_t FlashStopTime;
    int32_t FlashDownloadTime;
    bool FlashPreview;
    int32_t VideoSize;
    bool VideoMute;
    int32_t VideoDownloadTime;
    bool VideoShowStatus;
    bool VideoPreview;
    bool WebImage;
    bool WebSound;
    bool WebVideo;
    bool WebScript;
    bool WebActiveX;
    bool WebOffline;
    bool WebHideScrollBar;
    bool WebFlatBorder;
    bool WebStopPopup;
    int32_t WebInterval;
    int32_t WebMaxInterval;
    bool WebShowStatus;
    bool WebLastPage;
    std::string ScrName;
    bool RandomPosition;
    std::string BuildName;
    std::string BuildAuthor;
    std::string BuildWebsite;
    std::string BuildEmail;
    std::string IconFile;
    bool ImageEncrypt;
    bool HideOrvaneText;
    bool Build_NotCreateIcons;
    bool Build_DisableSetupPrompt;
    bool NoUserSetting;
    std::string TempImageFile;
    bool Back_Mode_UseColor;
    bool Back_Image_UseTiled;
    std::string Back_Image_Filename;
    std::string Back_Image_Path;
    std::string Author;
    std::string Website;
    std::string ScrEmail;
    bool MediaPlayerMp3;
    bool TransparentMode;
    TColor TransparentModeColor;
    bool ShowSplash;
    std::string SplashImage;
    bool ImageSameMonitor;
    bool FlashSameMonitor;
    bool VideoSameMonitor;
    bool WebSameMonitor;
    uint8_t ImageSequence;
    uint8_t FlashSequence;
    uint8_t VideoSequence;
    uint8_t WebSequence;
    bool Build_UseBanner;
    bool Build_HideTitle;
    std::string Build_BannerTips;
    std::string Build_BannerURL;
    std::string Build_BannerImage;
    bool Build_UseStaticPreview;
    std::string Build_StaticImage;
    std::string Build_ReadmeText;
    bool Build_AddPassword;
    std::string InstallPassword;
    // Beyond the classic file format; absent keys keep the classic behaviour.
    bool FolderScan;     // a picture folder gives its whole tree, every readable format
    bool SmoothScaling;  // pictures shrunk to fit are area-averaged, not decimated
    uint8_t CaptionSource;      // where a caption's text comes from (TCaptionSource)
    uint8_t CaptionStyle;       // how it stands out from the photo (TCaptionStyle)
    int32_t CaptionScreenSize;  // its height in thousandths of the screen's; 0 = FontSize
    bool BlurFill;       // beside a picture that leaves space, its own blurred, darkened copy
    bool PairPortraits;  // two portraits that fit side by side show together
    bool EveryMonitor;   // each monitor of a full-screen show runs a show of its own
    bool Motion;         // each picture slowly zooms and drifts while it stands
    // The sections keyed by picture file name, read once with the settings: a picture's
    // caption, and the effects to draw for it (effect lists as in UseEffects).
    SectionValues Captions;
    SectionValues PictureEffects;
};

// The write order of the keys beyond the classic set that the dialog edits: written only
// when the dialog changed them, so a file that lacks them stays as it was.
constexpr int kWrittenWhenChanged = -1;

// Which folder a default is relative to.
enum class DefaultBase { None, InstallFolder, ProgramFolder };

struct SettingField {
    const char* name;          // the field's name, also its name in the tool's output
    const char* section;       // section of the key; for the lists the media section;
                               // nullptr for a field that is not in the file
    const char* key;           // nullptr for the lists and fields not in the file
    const char* defaultText;   // the default as the file would hold it
    DefaultBase defaultBase;   // defaultText is appended to this folder
    int writeOrder;            // position in WriteSettings (1 = first); 0 = never written;
                               // kWrittenWhenChanged: only when it differs from the file
    std::variant<bool TSaverSetting::*, uint8_t TSaverSetting::*, int32_t TSaverSetting::*,
                 TColor TSaverSetting::*, std::string TSaverSetting::*,
                 std::vector<std::string> TSaverSetting::*, TEffectSet TSaverSetting::*>
        member;
};

// Every field of TSaverSetting but the two keyed sections, in the record's order.
const std::vector<SettingField>& SaverSettingSchema();

// Sets field of s to its default; a default under a folder (defaultBase) is put after
// folder. The lists have none and are left as they are.
void ApplyDefault(const SettingField& field, TSaverSetting& s, const std::string& folder = {});

// The schema entries that WriteSettings writes, in the order it writes them (not those
// written when changed).
std::vector<const SettingField*> WrittenFieldsInOrder();
