#include "screens/fullscreen_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "config/media_sources.h"
#include "config/run_mode.h"
#include "config/settings.h"
#include "platform/instance_lock.h"
#include "platform/qt/bitmap_image.h"
#include "platform/services.h"
#include "music/music_start.h"
#include "platform/qt/qt_services.h"
#include "platform/random.h"
#include "platform/x11/host_window.h"
#include "screens/fullscreen_cursor.h"
#include "screens/fullscreen_password.h"
#include "screens/fullscreen_saver_running.h"
#include "screens/multiscreen_form.h"
#include "screens/multiscreen_layout.h"
#include "screens/preview_host.h"
#include "screens/xscreensaver_window.h"

namespace {

constexpr int kMouseToleranceMs = 3000;
constexpr int32_t kMouseTolerance = 20;
// The keyboard can be grabbed only once the window is on the screen; a window manager
// may take a moment to put it there.
constexpr int kGrabRetryMs = 100;
constexpr int kGrabTries = 30;

// The input the exit conditions know, from a Qt event; false for any other event.
bool ToSaverInput(const QEvent& event, SaverInput& input)
{
    switch (event.type()) {
    case QEvent::KeyPress:
        input = static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape ? SaverInput::EscapeKeyDown
                                                                             : SaverInput::KeyDown;
        return true;
    case QEvent::MouseMove:
        input = SaverInput::MouseMove;
        return true;
    case QEvent::MouseButtonPress:
        switch (static_cast<const QMouseEvent&>(event).button()) {
        case Qt::LeftButton: input = SaverInput::LeftButtonDown; break;
        case Qt::RightButton: input = SaverInput::RightButtonDown; break;
        default: input = SaverInput::OtherButtonDown; break;
        }
        return true;
    default:
        return false;
    }
}

// An xscreensaver copy's place among the monitors: that of the monitor its window's
// middle lies on, so each copy starts at its own picture.
ShowPlace EmbeddedPlace(uint32_t host)
{
    const std::vector<MonitorInfo> monitors = Monitors();
    const std::optional<platform::x11::WindowPoint> centre = platform::x11::HostWindowCentre(host);
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!centre || !primary || monitors.size() < 2)
        return {};
    // The server counts device pixels, the screens' geometry logical ones.
    const qreal ratio = primary->devicePixelRatio();
    const int32_t index = MonitorAt(monitors, static_cast<int32_t>(centre->x / ratio),
                                    static_cast<int32_t>(centre->y / ratio));
    return ShowPlace{std::max(index, 0), static_cast<int32_t>(monitors.size()), {}, {}};
}

void GrabKeyboardWhenShown(QWidget* window, int triesLeft)
{
    if (!window->isVisible() || triesLeft <= 0)
        return;
    QWindow* handle = window->windowHandle();
    if (handle && handle->setKeyboardGrabEnabled(true))
        return;
    QTimer::singleShot(kGrabRetryMs, window, [window, triesLeft] { GrabKeyboardWhenShown(window, triesLeft - 1); });
}

}  // namespace

TFullscreenForm::TFullscreenForm(uint64_t embedInto)
{
    setWindowTitle(QString::fromStdString(SaverName));
    if (embedInto != 0 && DesktopPlacesWindows()) {
        std::fprintf(stderr, "imagesaver: xscreensaver's window 0x%llx is an X11 window and the show runs on Wayland "
                             "without X; the show opens its own window\n",
                     static_cast<unsigned long long>(embedInto));
    } else if (embedInto != 0) {
        const auto host = static_cast<uint32_t>(embedInto);
        if (const std::optional<QSize> size = HostWindowSize(host)) {
            // Owned by this window; when xscreensaver's window goes, the program ends.
            new THostWindowFollower(*this, host, *size);
            m_embedded = true;
            m_host = host;
        } else {
            std::fprintf(stderr, "imagesaver: window 0x%llx does not exist; the show opens its own window\n",
                         static_cast<unsigned long long>(embedInto));
        }
    }
    if (!m_embedded)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    FormCreate();
    if (m_embedded && SaverSetting.EveryMonitor) {
        m_place = EmbeddedPlace(m_host);
        // Copies started in the same moment would draw the same random order.
        platform::Rng().SetSeed(platform::Rng().Seed() + static_cast<uint32_t>(m_place.index) * 0x9E3779B9u);
    }
}

TFullscreenForm::~TFullscreenForm()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_coversMine) {
        FreeMonitorCovers();
        m_coversMine = false;
    }
    MonitorShows.clear();
    // The show control paints through this window: it goes first.
    SetControl(nullptr);
    SlideShow.reset();
}

void TFullscreenForm::FormCreate()
{
    platform::Rng().Randomize();
    MouseMoveTolerance = kMouseTolerance;
    m_conditions = ExitConditions::FromSettings();
    MouseTimer.setInterval(kMouseToleranceMs);
    QObject::connect(&MouseTimer, &QTimer::timeout, this, [this] { MouseTimerTimer(); });
    MouseTimer.start();
    // Inside xscreensaver's window the input belongs to xscreensaver.
    if (!Embedded())
        qApp->installEventFilter(this);
}

void TFullscreenForm::LayOut()
{
    // No window spans monitors on Wayland: there the show keeps to the primary monitor and
    // the others get covers, as with ImageSameMonitor.
    const ShowLayout layout = ChooseShowLayout(
        Monitors(), SaverSetting.ImageSameMonitor || (!Embedded() && DesktopPlacesWindows()), SaverSetting.EveryMonitor);
    // On one monitor the window also asks the window manager for the full-screen state, so
    // that a desktop's panels and docks go below it; a window spanning monitors keeps its
    // own geometry.
    PlaceOnMonitor(*this, layout.Window,
                   !Embedded() && layout.Covers.size() + layout.Shows.size() + 1 == Monitors().size());
    if (!layout.Covers.empty()) {
        m_coversMine = true;
        ShowMonitorCovers(layout.Covers, [this] { return ClientImage(); });
    }
    if (!layout.Shows.empty() && MonitorShows.empty()) {
        const auto count = static_cast<int32_t>(layout.Shows.size() + 1);
        m_place = ShowPlace{0, count, [this](int32_t picture) { return ShownElsewhere(0, picture); },
                            [this](int32_t picture) { return ShownElsewhere(0, picture, true); }};
        ShowOnMonitors(MonitorShows, layout.Shows, count, [this](int32_t show, int32_t picture, bool comingOnly) {
            return ShownElsewhere(show, picture, comingOnly);
        });
    }
}

void TFullscreenForm::FormShow()
{
    if (!Embedded()) {
        SetSaverRunning(false, !SaverSetting.ShowCursor);
        LayOut();
        platform::qt::SetTopMost(this, true);
    }
    if (!Embedded() || EmbeddedShowPlaysMusic())
        music::StartShowMusic();
    try {
        if (SlideShow) {
            if (SlideShow->ShowControl)
                SlideShow->ShowControl->Start();
        } else {
            // The show then stays on its background: say why, for the saver's author.
            if (SaverSetting.PictureList.empty())
                std::fprintf(stderr,
                             "imagesaver: the saver has no pictures to show (imagesaver-tool settings '%s' tells why)\n",
                             SettingsFileName.c_str());
            SlideShow = std::make_unique<TRunPelmoscreen>(*this, false, m_place);
            SetControl(SlideShow->ShowControl.get());
        }
        if (SlideShow->ShowControl)
            SlideShow->ShowControl->Refresh();
    } catch (const std::exception&) {
        // The window stays and shows what it can; the exit conditions still work.
    }
}

bool TFullscreenForm::EmbeddedShowPlaysMusic() const
{
    const std::optional<QSize> host = HostWindowSize(m_host);  // device pixels
    if (!host)
        return false;
    bool coversAMonitor = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QSize monitor = screen->geometry().size() * screen->devicePixelRatio();
        coversAMonitor = coversAMonitor || (host->width() >= monitor.width() && host->height() >= monitor.height());
    }
    if (!coversAMonitor)
        return false;
    platform::InstanceLock* lock = platform::Services().instanceLock;
    return !lock || lock->Acquire(MusicLockName);
}

bool TFullscreenForm::ShownElsewhere(int32_t show, int32_t picture, bool comingOnly) const
{
    const auto holds = [&](const TRunPelmoscreen& other) {
        return comingOnly ? other.Coming(picture) : other.Shows(picture);
    };
    if (show != 0 && SlideShow && holds(*SlideShow))
        return true;
    for (size_t i = 0; i < MonitorShows.size(); ++i) {
        const TMonitorShowForm* other = MonitorShows[i].get();
        if (static_cast<int32_t>(i + 1) != show && other && other->SlideShow && holds(*other->SlideShow))
            return true;
    }
    return false;
}

void TFullscreenForm::FormClose()
{
    FreeMonitorCovers();
    for (const std::unique_ptr<TMonitorShowForm>& show : MonitorShows)
        show->StopShow();
    // The list is emptied before the players stop, so their end notices start nothing.
    music::EndShowMusic();
    if (SlideShow) {
        if (SlideShow->ShowControl)
            SlideShow->ShowControl->Stop();
        if (SlideShow->PictureTimer)
            SlideShow->PictureTimer->SetEnabled(false);
        SlideShow->StopMotion();
    }
    if (!Embedded()) {
        if (QWindow* handle = windowHandle())
            handle->setKeyboardGrabEnabled(false);
        SetSaverRunning(true, true);
    }
}

bool TFullscreenForm::ApplicationEvents1Message(QObject* receiver, QEvent* event)
{
    if (!isVisible() || m_closed)
        return false;
    // Each input event reaches the native window first and is then passed on to a widget:
    // the first delivery is the one from the queue.
    if (!receiver || !receiver->isWindowType() || !event->spontaneous())
        return false;
    SaverInput input;
    if (!ToSaverInput(*event, input))
        return false;
    switch (DecideExit(m_conditions, input, MouseMoveTolerance)) {
    case ExitVerdict::Pass: return false;
    case ExitVerdict::TryExit: TryExit(); return false;
    case ExitVerdict::TryExitHandled: TryExit(); return true;
    }
    return false;
}

void TFullscreenForm::MouseTimerTimer()
{
    MouseMoveTolerance = kMouseTolerance;
}

void TFullscreenForm::TryExit()
{
    // Out of the topmost band, so that a password question can come to the front.
    platform::qt::SetTopMost(this, false);
    ShowSaverCursor();
    if (VerifySaverPassword(static_cast<uint64_t>(winId()), true))
        close();
    platform::qt::SetTopMost(this, true);
    if (!SaverSetting.ShowCursor)
        HideSaverCursor();
    MouseMoveTolerance = kMouseTolerance;
}

QImage TFullscreenForm::ClientImage() const
{
    const TCustomPelmoscreen* control = Control();
    if (!control || control->PaintBuffer().Empty())
        return QImage();
    const Bitmap& buffer = control->PaintBuffer();
    return platform::qt::WrapBitmap(buffer);
}

bool TFullscreenForm::eventFilter(QObject* watched, QEvent* event)
{
    return ApplicationEvents1Message(watched, event);
}

void TFullscreenForm::showEvent(QShowEvent* event)
{
    PelmoscreenWidget::showEvent(event);
    if (event->spontaneous())
        return;
    FormShow();
    if (!Embedded()) {
        raise();
        activateWindow();
        // Wayland has no keyboard grab for clients: a full-screen window has the focus.
        if (!DesktopPlacesWindows())
            QTimer::singleShot(0, this, [this] { GrabKeyboardWhenShown(this, kGrabTries); });
    }
}

void TFullscreenForm::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    event->accept();
    // The main window's close ends the program; with a foreign parent the event loop
    // would not end by itself.
    QCoreApplication::exit(0);
}

std::unique_ptr<QWidget> CreateFullscreenForm()
{
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    if (named && *named && EmbedWindow == 0)
        std::fprintf(stderr, "imagesaver: XSCREENSAVER_WINDOW=\"%s\" is not a window id; the show opens its own window\n",
                     named);
    auto form = std::make_unique<TFullscreenForm>(EmbedWindow);
    // A copy meant for a window that is not there shows full screen after all, and full
    // screen shows keep to one at a time.
    if (EmbedWindow != 0 && !form->Embedded()) {
        platform::InstanceLock* lock = platform::Services().instanceLock;
        if (lock && !lock->Acquire(InstanceLockName))
            return nullptr;
    }
    form->show();
    return form;
}
