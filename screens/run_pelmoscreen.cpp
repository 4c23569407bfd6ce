// The slideshow driver. Its states, by the picture timer:
//   Starting  timer on, 100 ms        until the first tick
//   Changing  timer off               a tick started a transition; until OnComplete
//   Still     timer on, ImageInterval OnComplete; until the next tick
//   Halted    timer off               only with an empty picture list
// A tick that starts no transition for any other reason (no picture loaded yet, the
// control refused or failed to start) turns the timer on again, so one unreadable first
// picture does not end the show: the next tick tries the next one.
#include "screens/run_pelmoscreen.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "config/media_sources.h"
#include "config/settings.h"
#include "config/utils.h"
#include "imaging/format_registry.h"
#include "imaging/photo_metadata.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/services.h"
#include "screens/encrypted_picture.h"
#include "transitions/caption_text.h"
#include "transitions/portrait_pair.h"

namespace {

constexpr uint32_t kFirstTickMs = 100;
// How often a tick looks again for a picture still being read.
constexpr uint32_t kReadPollMs = 20;
// The longest still time a timer period holds (about 24.8 days), and the classic default.
constexpr uint32_t kMaxStillSeconds = INT32_MAX / 1000;
constexpr uint32_t kDefaultStillSeconds = 3;
// How long a picture moves when the show stays on it for good (ImageInterval=0).
constexpr uint32_t kEndlessStillMotionMs = 20000;
// The refresh period taken where the screen's is not known.
constexpr double kUsualRefreshMs = 1000.0 / 60;

uint32_t NowMs()
{
    platform::Clock* clock = platform::Services().clock;
    return clock ? clock->TickCount() : 0;
}

// The picture timer's period for ImageInterval seconds. 0 keeps the classic rule: the
// timer never fires again, so the show stays on its first picture. A negative count means
// nothing and takes the default; a count beyond what a timer holds is held at that
// instead of wrapping round to a short period.
uint32_t StillTimeMs(int32_t seconds)
{
    if (seconds < 0)
        return kDefaultStillSeconds * 1000u;
    return std::min(static_cast<uint32_t>(seconds), kMaxStillSeconds) * 1000u;
}

struct SpeedEntry {
    uint16_t step;   // percent per frame
    uint16_t delay;  // ms per frame
};
// EffectSpeed2 1..5; other values leave the control's own Step and Delay.
constexpr SpeedEntry kSpeeds[] = {{10, 1}, {6, 20}, {4, 30}, {2, 30}, {1, 30}};

// A picture of the show, fitted into fit. An encrypted one is decrypted in memory and decoded
// from there: no copy of the picture on disk.
imaging::Picture ReadShowPicture(const std::string& file, bool encrypted, imaging::FitBox fit)
{
    if (!encrypted)
        return imaging::LoadPicture(file, fit);
    const std::vector<uint8_t> bytes = ReadEncryptedPicture(file);
    return imaging::DecodePicture(bytes, imaging::PictureExtension(file), file, fit);
}

// What the background read needs to make the blurred fill as the control would.
struct FillFor {
    TShowSettings settings;
    int32_t width, height;
};

FillFor FillTarget(const TPelmoscreen& control)
{
    FillFor fill{control.ShowSettings(), control.Width(), control.Height()};
    fill.settings.Color = control.Color();
    fill.settings.BackImage.reset();  // not the fill's to read, and not to share with the thread
    return fill;
}

// The pictures one read gives the show: file, and partner beside it when both are
// portraits that fit.
struct ReadRequest {
    std::string file;
    std::string partner;  // empty: no pairing
    bool encrypted = false;
    imaging::FitBox fit;
    FillFor target;
};

// A partner that cannot be read, or does not fit, leaves the first picture alone. The
// partner is decoded only beside a portrait.
void PairWithPartner(ReadPicture& read, const ReadRequest& request)
{
    const imaging::Picture& first = read.picture;
    if (request.partner.empty() || FullHeightOf(first) <= FullWidthOf(first))
        return;
    imaging::Picture second;
    try {
        second = ReadShowPicture(request.partner, request.encrypted, request.fit);
    } catch (const std::exception&) {
        return;
    }
    const std::optional<PortraitPair> pair = PairPortraits(FullWidthOf(first), FullHeightOf(first), FullWidthOf(second),
                                                           FullHeightOf(second), request.target.width,
                                                           request.target.height);
    if (!pair)
        return;
    read.picture = ComposePortraitPair(first, second, *pair, request.target.settings.Color,
                                       request.target.settings.SmoothScaling);
    read.paired = true;
}

ReadPicture ReadForShow(const ReadRequest& request)
{
    ReadPicture read{ReadShowPicture(request.file, request.encrypted, request.fit), std::nullopt};
    PairWithPartner(read, request);
    // The fill is made here, off the GUI thread, once per picture.
    if (request.target.settings.BlurFill)
        read.fill = PictureFill(request.target.settings, read.picture, request.target.settings.Color,
                                request.target.width, request.target.height);
    return read;
}

// A pair's caption: each picture's, left first.
std::string PairCaption(const std::string& left, const std::string& right)
{
    if (left.empty() || right.empty())
        return left.empty() ? right : left;
    return left + "   |   " + right;
}

}  // namespace

TShowStyle DrawEffect(const TEffectSet& candidates)
{
    bool any = false;
    for (int e = 1; e <= kEffectCount && !any; ++e)
        any = candidates.test(static_cast<size_t>(e));
    // A set naming no effect would leave the draw below without an end: show the picture at once.
    if (!any)
        return 0;
    // Drawing from the whole range and keeping only members makes every member equally likely.
    int e;
    do {
        e = platform::Rng().Next(kEffectCount) + 1;
    } while (!candidates.test(static_cast<size_t>(e)));
    return static_cast<TShowStyle>(e);
}

TRunPelmoscreen::TRunPelmoscreen(platform::ControlHost& Owner, bool Preview, ShowPlace Place)
    : m_sequence(SaverSetting.ImageSequence == 1, std::move(Place))
{
    try {
        ShowControl = std::make_unique<TPelmoscreen>(&Owner);
        ShowControl->SetColor(clBlack);
        ShowControl->SetAlign(alClient);
        ShowControl->SetAutoSize(false);
        ShowControl->SetBgMode(bmNone);
        ShowControl->SetCenter(true);
        ShowControl->SetStretch(false);
        ShowControl->SetStretchFine(false);
        m_isPreview = Preview;
        ShowControl->SetShowSettings(ShowSettingsOf(SaverSetting, Preview));
        ShowControl->Events().OnComplete = [this](TCustomPelmoscreen& sender) { TransitionComplete(sender); };
        m_currentFile.clear();
        m_currentIndex = -1;
        platform::TimerFactory* timers = platform::Services().timers;
        if (!timers)
            throw std::runtime_error("No timers installed");
        PictureTimer = timers->CreateTimer();
        PictureTimer->OnTimer = [this] { PictureTimerTick(); };
        PictureTimer->SetInterval(kFirstTickMs);
        PictureTimer->SetEnabled(true);
        MotionTimer = timers->CreateTimer();
        MotionTimer->OnTimer = [this] { MotionTimerTick(); };
        m_owner = &Owner;
        m_firstTick = true;
        // The first picture is read while the window comes up.
        ChooseUpcoming();
    } catch (const std::exception&) {
        // The driver stays as far as it was built; the window shows what it can.
    }
}

TRunPelmoscreen::~TRunPelmoscreen()
{
    MotionTimer.reset();
    PictureTimer.reset();
    if (ShowControl)
        ShowControl->Events().OnComplete = nullptr;
    ShowControl.reset();
}

TShowSettings ShowSettingsOf(const TSaverSetting& s, bool preview)
{
    TShowSettings show;
    show.Color = s.BackgroundColor;
    if (s.EffectSpeed2 >= 1 && s.EffectSpeed2 <= 5) {
        const SpeedEntry& speed = kSpeeds[s.EffectSpeed2 - 1];
        show.EffectSpeed = TShowSettings::Speed{speed.step, speed.delay};
    }
    show.ImageSize = static_cast<TImageSize>(s.ImageSize);
    show.SmoothScaling = s.SmoothScaling;
    show.PadToClient = preview;
    show.CaptionPosition = static_cast<TCaptionPosition>(s.CaptionPosition);
    show.CaptionX = s.CaptionX;
    show.CaptionY = s.CaptionY;
    show.CaptionFont.Name = s.CaptionFontName;
    show.CaptionFont.Size = s.CaptionFontSize;
    show.CaptionFont.Color = s.CaptionFontColor;
    show.CaptionFont.Bold = s.CaptionFontBold;
    show.CaptionFont.Italic = s.CaptionFontItalic;
    show.CaptionFont.Underline = s.CaptionFontUnderline;
    show.CaptionFont.StrikeOut = s.CaptionFontStrikeout;
    show.CaptionStyle = static_cast<TCaptionStyle>(s.CaptionStyle);
    show.CaptionScreenSize = std::clamp(s.CaptionScreenSize, 0, 200);  // up to a fifth of the screen
    show.BlurFill = s.BlurFill;
    show.PairPortraits = s.PairPortraits;
    show.Motion = s.Motion;
    show.RandomPosition = s.RandomPosition;
    show.TransparentMode = s.TransparentMode;
    show.TransparentModeColor = s.TransparentModeColor;
    // The preview shows no background picture.
    if (!preview && !s.Back_Mode_UseColor && FileExists(s.Back_Image_Filename)) {
        try {
            show.BackImage = std::make_shared<const imaging::Picture>(LoadShowPicture(s.Back_Image_Filename, show.Color));
            show.BackKind = s.Back_Image_UseTiled ? TBackKind::Tiled : TBackKind::Stretched;
        } catch (const std::exception&) {
            // An unreadable background leaves the colour.
        }
    }
    return show;
}

void TRunPelmoscreen::PictureTimerTick()
{
    if (!PictureTimer || !ShowControl)
        return;
    if (!m_upcoming)
        ChooseUpcoming();
    if (m_upcoming && m_readAhead.Reading(ReadKey(*m_upcoming, !m_upcoming->splash && SaverSetting.ImageEncrypt))) {
        PictureTimer->SetInterval(kReadPollMs);
        return;
    }
    PictureTimer->SetEnabled(false);
    PictureTimer->SetInterval(StillTimeMs(SaverSetting.ImageInterval));
    NextPicture();
    StartTransition();
}

void TRunPelmoscreen::TransitionComplete(TCustomPelmoscreen&)
{
    if (PictureTimer)
        PictureTimer->SetEnabled(true);
    BeginMotion();
    ChooseUpcoming();
}

void TRunPelmoscreen::BeginMotion()
{
    if (!SaverSetting.Motion || m_splashShown || !MotionTimer || !ShowControl)
        return;
    // Drawn before the next picture is chosen, so that a pinned seed repeats both.
    const MotionPath path = DrawMotionPath(platform::Rng());
    const uint32_t still = StillTimeMs(SaverSetting.ImageInterval);
    if (!ShowControl->BeginMotion(path, still > 0 ? still : kEndlessStillMotionMs))
        return;
    const double period = m_owner->RefreshPeriod();
    m_motionPacer = FramePacer(period > 0 ? period : kUsualRefreshMs);
    MotionTimer->SetInterval(RefreshMs());
    MotionTimer->SetEnabled(true);
}

uint32_t TRunPelmoscreen::RefreshMs() const
{
    const double period = m_owner->RefreshPeriod();
    return std::max<uint32_t>(1, static_cast<uint32_t>(period > 0 ? period : kUsualRefreshMs));
}

void TRunPelmoscreen::MotionTimerTick()
{
    if (!MotionTimer || !ShowControl)
        return;
    const uint32_t start = NowMs();
    const uint32_t next = ShowControl->MotionTick(RefreshMs());
    if (next == 0) {
        MotionTimer->SetEnabled(false);
        return;
    }
    // The next look keeps to the refresh slots, so that no two frames share one refresh.
    MotionTimer->SetInterval(std::max(next, m_motionPacer.WaitAfter(start, NowMs())));
}

void TRunPelmoscreen::StopMotion()
{
    if (MotionTimer)
        MotionTimer->SetEnabled(false);
    if (ShowControl)
        ShowControl->StopMotion();
}

bool TRunPelmoscreen::SplashPending() const
{
    return m_firstTick && SaverSetting.ShowSplash && ResolveMediaEntry(SaverSetting.SplashImage);
}

bool TRunPelmoscreen::Shows(int32_t i) const
{
    return i >= 0 && (i == m_currentIndex || i == m_pairedIndex ||
                      (m_upcoming && (i == m_upcoming->index || i == m_upcoming->partnerIndex)));
}

bool TRunPelmoscreen::Coming(int32_t i) const
{
    return i >= 0 && m_upcoming && i == m_upcoming->index;
}

void TRunPelmoscreen::ChooseUpcoming()
{
    try {
        const std::vector<std::string>& list = SaverSetting.PictureList;
        Upcoming next;
        if (m_upcoming) {
            // A transition ended again before the tick (the window shown anew): the picture
            // stays chosen, so the order skips none.
            next = *m_upcoming;
        } else if (SplashPending()) {
            next.splash = true;
            next.file = SaverSetting.SplashImage;
        } else if (!list.empty()) {
            const auto count = static_cast<int32_t>(list.size());
            const auto draw = [](int32_t n) { return platform::Rng().Next(n); };
            next.index = m_sequence.Next(count, draw);
            next.file = list[static_cast<size_t>(next.index)];
            if (PairsPortraits(ShowControl->ShowSettings()) && count >= 2) {
                const int32_t partner = m_sequence.Peek(count, draw);
                if (partner != next.index) {
                    next.partnerIndex = partner;
                    next.partnerFile = list[static_cast<size_t>(partner)];
                }
            }
        } else {
            return;
        }
        m_upcoming = next;
        if (!next.splash && !FileExists(next.file))
            return;
        const bool encrypted = !next.splash && SaverSetting.ImageEncrypt;
        m_readAhead.Request(ReadKey(next, encrypted),
                            [request = ReadRequest{next.file, next.partnerFile, encrypted,
                                                   ShowControl->Preparer().FitBox(), FillTarget(*ShowControl)}] {
                                return ReadForShow(request);
                            });
    } catch (const std::exception&) {
        // The tick chooses again and reads on the GUI thread.
    }
}

std::string TRunPelmoscreen::ReadKey(const Upcoming& next, bool encrypted) const
{
    const imaging::FitBox fit = ShowControl->Preparer().FitBox();
    return (encrypted ? "encrypted " : "") + std::to_string(fit.width) + "x" + std::to_string(fit.height) +
           (fit.scaling == imaging::FitScaling::Smooth ? " smooth " : " drop ") + next.file +
           (next.partnerFile.empty() ? "" : "\n" + next.partnerFile);
}

void TRunPelmoscreen::LoadUpcoming(const Upcoming& next, bool encrypted)
{
    const std::string key = ReadKey(next, encrypted);
    ShowControl->LoadPicture(
        [&] {
            ReadPicture read = m_readAhead.Take(key, [&] {
                // Not read ahead: read here, the same way.
                return ReadForShow(ReadRequest{next.file, next.partnerFile, encrypted,
                                               ShowControl->Preparer().FitBox(), FillTarget(*ShowControl)});
            });
            if (read.paired)
                TakePartner(next);
            ShowControl->SetNextFill(std::move(read.fill));
            return std::move(read.picture);
        },
        next.file);
}

void TRunPelmoscreen::TakePartner(const Upcoming& next)
{
    // The partner was the order's next picture: it is taken now, as if shown on its own.
    m_sequence.Next(static_cast<int32_t>(SaverSetting.PictureList.size()),
                    [](int32_t n) { return platform::Rng().Next(n); });
    m_pairedIndex = next.partnerIndex;
    m_pairedFile = next.partnerFile;
    UpdateCaption();
}

void TRunPelmoscreen::NextPicture()
{
    try {
        if (!m_upcoming)
            ChooseUpcoming();
        const std::optional<Upcoming> next = std::exchange(m_upcoming, std::nullopt);
        Upcoming shown{false, m_currentIndex, m_currentFile, -1, {}};
        if (next && next->splash) {
            LoadUpcoming(*next, false);
        } else if (next) {
            shown = *next;
            std::tie(m_currentIndex, m_currentFile) = std::tie(next->index, next->file);
        }
        m_pairedIndex = -1;
        m_pairedFile.clear();
        if (!FileExists(m_currentFile))
            return;
        UpdateCaption();
        LoadUpcoming(shown, SaverSetting.ImageEncrypt);
    } catch (const std::exception&) {
        // The control keeps the picture it holds; the tick goes on.
    }
}

std::string TRunPelmoscreen::CaptionOf(const std::string& file) const
{
    const TSaverSetting& s = SaverSetting;
    // Captions are keyed by the file name as it stands (effects strip brackets; captions do not).
    // An encrypted picture's metadata is encrypted with it: such a saver has none to show.
    const bool readable = !s.ImageEncrypt;
    return CaptionTextOf(
        s.CaptionSource, s.Captions.Find(ExtractFileName(file)), file,
        [&file, readable] { return readable ? imaging::ReadPhotoMetadata(file) : imaging::PhotoMetadata{}; },
        PhotoDateText);
}

void TRunPelmoscreen::UpdateCaption()
{
    const TSaverSetting& s = SaverSetting;
    ShowControl->SetCaptionText({});
    if (s.CaptionForceHide || s.CaptionPosition == 0 || m_isPreview)
        return;
    ShowControl->SetCaptionText(m_pairedFile.empty() ? CaptionOf(m_currentFile)
                                                     : PairCaption(CaptionOf(m_currentFile), CaptionOf(m_pairedFile)));
    if (!ShowControl->CaptionText().empty())
        ShowControl->Refresh();
}

TShowStyle TRunPelmoscreen::ChooseEffect() const
{
    if (std::optional<std::string> own = SaverSetting.PictureEffects.Find(EffectsKeyOf(m_currentFile)))
        return DrawEffect(ParseEffectList(*own));
    return DrawEffect(SaverSetting.UseEffects);
}

void TRunPelmoscreen::StartTransition()
{
    if (SaverSetting.PictureList.empty())
        return;
    TPelmoscreen& c = *ShowControl;
    // The transition starts from the frame the picture moved to.
    StopMotion();
    m_splashShown = SplashPending();
    try {
        if (c.Running())
            c.Stop();
        if (m_splashShown) {
            c.ClearScreen();
            c.Update();
            c.SetStyle(0);
            c.SetReverse(false);
        } else {
            c.SetStyle(ChooseEffect());
            if (SaverSetting.ClearOldImage) {
                c.ClearScreen();
                c.Update();
            }
        }
        c.Start();
    } catch (const std::exception&) {
        // A failed start leaves the frame it shows; the timer below moves the show on.
    }
    m_firstTick = false;
    // A transition that never started sends no completion: re-arm here so the next tick
    // comes. One that ended already (unthreaded, or at once) has re-armed the timer itself.
    if (!c.Running() && PictureTimer && !PictureTimer->Enabled())
        PictureTimer->SetEnabled(true);
}
