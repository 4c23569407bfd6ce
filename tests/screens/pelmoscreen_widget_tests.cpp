// The Qt host of the show control, offscreen: a threaded transition runs on the Qt event
// loop, and the widget shows the control's paint buffer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTemporaryFile>
#include <QWindow>
#include <memory>

#include "platform/clock.h"
#include "screens/pelmoscreen_widget.h"
#include "platform/qt/qt_services.h"
#include "platform/services.h"

namespace {

// The product's tick count, for the worker's pacing.
struct SteadyClock final : platform::Clock {
    uint32_t TickCount() override { return static_cast<uint32_t>(timer.elapsed()); }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    QElapsedTimer timer;
};

// A QApplication (at the given scale factor, or on the offscreen platform's screens as the
// configuration file describes them) with the Qt services and a real clock, for one test;
// the services before it come back at its end.
struct QtShow {
    explicit QtShow(const char* scaleFactor = nullptr, const QString& screensFile = {})
    {
        if (scaleFactor)
            qputenv("QT_SCALE_FACTOR", scaleFactor);
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (!screensFile.isEmpty())
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screensFile.toLocal8Bit());
        app = std::make_unique<QApplication>(argc, argv);
        qunsetenv("QT_SCALE_FACTOR");
        qputenv("QT_QPA_PLATFORM", platform);
        clock.timer.start();
        platform::Services().clock = &clock;
        platform::qt::InstallQtServices();
    }
    ~QtShow() { platform::InstallServices(previous); }

    int argc = 1;
    char name[25] = "pelmoscreen_widget_tests";
    char* argv[2] = {name, nullptr};
    const platform::ServiceSet previous = platform::Services();
    std::unique_ptr<QApplication> app;
    SteadyClock clock;
};

// Runs the control's transition to its end on the event loop; false when it does not end.
bool RunToEnd(TPelmoscreen& control)
{
    bool complete = false;
    control.Events().OnComplete = [&](TCustomPelmoscreen&) { complete = true; };
    control.Start();
    QElapsedTimer waited;
    waited.start();
    while (!complete && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    control.Events().OnComplete = nullptr;
    return complete;
}

TEST(PelmoscreenWidget, ThreadedTransitionOnTheEventLoop)
{
    QtShow qt;

    {
        PelmoscreenWidget widget;
        widget.resize(64, 48);
        TPelmoscreen& control = widget.CreateControl();
        EXPECT_EQ(control.Width(), 64);
        control.SetColor(RGB(0, 0, 255));
        control.SetBgMode(bmNone);
        control.SetStyle(2);
        control.SetStep(25);
        control.SetDelay(5);
        Bitmap picture(64, 48);
        picture.Fill(RGB(255, 0, 0));
        control.PictureRef().Assign(picture);
        widget.show();

        bool complete = false;
        control.Events().OnComplete = [&](TCustomPelmoscreen&) { complete = true; };
        control.Start();
        QElapsedTimer waited;
        waited.start();
        while (!complete && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(complete);
        EXPECT_EQ(control.ScreenBitmap(), picture);

        const QImage shown = widget.grab().toImage();
        EXPECT_EQ(shown.pixelColor(10, 10), QColor(255, 0, 0));

        // Text through QPainter: something is drawn, in the font's colour.
        platform::Font font;
        font.Size = 12;
        font.Color = RGB(0, 255, 0);
        const platform::TextExtent extent = widget.Text()->Measure(font, "Caption");
        EXPECT_GT(extent.Width, 0);
        EXPECT_GT(extent.Height, 0);
        Bitmap canvas(200, 50);
        widget.Text()->Draw(canvas, 2, 2, font, "Caption");
        bool green = false;
        for (int32_t y = 0; y < 50; ++y)
            for (int32_t x = 0; x < 200; ++x)
                green = green || GetGValue(canvas.Pixel(x, y)) > 128;
        EXPECT_TRUE(green);

        // A second transition, stopped half-way while the worker runs.
        control.PictureRef().Assign(Bitmap(64, 48));
        control.SetDelay(50);
        control.Start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        control.Stop();
        EXPECT_FALSE(control.Running());
    }
}

// A scale factor of 2: the control counts device pixels, and the window shows its buffer
// pixel for pixel. In transparent mode only the transparent colour is left out.
TEST(PelmoscreenWidget, DevicePixelsAndTransparentMode)
{
    QtShow qt("2");
    {
        PelmoscreenWidget widget;
        widget.resize(32, 24);
        ASSERT_EQ(widget.devicePixelRatioF(), 2.0);
        TPelmoscreen& control = widget.CreateControl();
        EXPECT_EQ(control.Width(), 64);
        EXPECT_EQ(control.Height(), 48);
        control.SetColor(RGB(0, 0, 0));
        control.SetBgMode(bmNone);
        control.SetStyle(1);
        // Columns alternate between magenta, the transparent colour, and red: a doubled
        // show would make pairs of columns one colour.
        Bitmap picture(64, 48);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                picture.SetPixel(x, y, x % 2 ? RGB(255, 0, 0) : RGB(255, 0, 255));
        control.PictureRef().Assign(picture);
        widget.show();
        ASSERT_TRUE(RunToEnd(control));

        struct Case {
            bool transparent;
            QColor even;  // device column 0, 2, ...
        } const cases[] = {{false, QColor(255, 0, 255)}, {true, QColor(0, 0, 255)}};
        for (const Case& c : cases) {
            TShowSettings show = control.ShowSettings();
            show.Color = control.Color();
            show.TransparentMode = c.transparent;
            show.TransparentModeColor = RGB(255, 0, 255);
            control.SetShowSettings(show);
            QImage shown(64, 48, QImage::Format_RGB32);
            shown.setDevicePixelRatio(2);
            shown.fill(QColor(0, 0, 255));  // what the window showed before
            widget.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
            for (const int x : {0, 1, 2, 3, 62, 63}) {
                EXPECT_EQ(shown.pixelColor(x, 10), x % 2 ? QColor(255, 0, 0) : c.even)
                    << "column " << x << (c.transparent ? " transparent" : "");
            }
        }
    }
}

// What reaches the window is the paint buffer pixel for pixel, after a frame that
// repainted only part of it: the copy into the window's 32-bit pixels moves nothing,
// widens every pixel alike, and leaves the rest of the window as it was. The widget lies
// inside its window and the control inside the widget, at odd places and sizes.
TEST(PelmoscreenWidget, TheWindowShowsThePaintBufferExactly)
{
    QtShow qt;
    {
        QWidget window;
        window.resize(96, 72);
        PelmoscreenWidget widget(&window);
        widget.setGeometry(5, 3, 83, 63);
        TPelmoscreen& control = widget.CreateControl();
        control.SetAlign(alNone);
        control.SetBounds(3, 2, 77, 59);
        control.SetColor(RGB(0, 0, 0));
        control.SetBgMode(bmNone);
        const auto pattern = [](uint8_t tag) {
            Bitmap b(77, 59);
            for (int32_t y = 0; y < 59; ++y)
                for (int32_t x = 0; x < 77; ++x)
                    b.SetPixel(x, y, RGB(3 * x, 4 * y, tag + x % 7));
            return b;
        };
        // The old picture, shown whole at once (no effect).
        control.SetStyle(0);
        control.PictureRef().Assign(pattern(10));
        window.show();
        ASSERT_TRUE(RunToEnd(control));

        // Reveal from the left, by hand: the frame at 37 repaints a band of the control.
        control.SetStyle(2);
        control.PictureRef().Assign(pattern(100));
        control.SetManual(true);
        control.Start();
        control.SetProgress(37);
        QCoreApplication::processEvents();

        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        ASSERT_GE(shown.width(), 96);
        const Bitmap& buffer = control.PaintBuffer();
        int newPixels = 0, oldPixels = 0;
        for (int32_t y = 0; y < 59; ++y)
            for (int32_t x = 0; x < 77; ++x) {
                const TColor want = buffer.Pixel(x, y);
                ASSERT_EQ(shown.pixel(5 + 3 + x, 3 + 2 + y), qRgb(GetRValue(want), GetGValue(want), GetBValue(want)))
                    << x << "," << y;
                (GetBValue(want) >= 100 ? newPixels : oldPixels)++;
            }
        EXPECT_GT(newPixels, 0);  // the frame did change a part ...
        EXPECT_GT(oldPixels, 0);  // ... and only a part
        // Around the control the widget is black.
        EXPECT_EQ(shown.pixel(5 + 1, 3 + 1), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(5 + 82, 3 + 62), qRgb(0, 0, 0));
        control.Stop();
    }
}

// A window whose scale changes after its first frame, its size in logical pixels staying
// (a Wayland window that learns its output's scale late, or moves to an output of another
// scale): the control follows the new client area in device pixels, its frame is placed
// anew, and the window shows it there, in one step with the scale and after the next
// transition alike.
TEST(PelmoscreenWidget, FollowsAScaleChangeAfterTheFirstFrame)
{
    QTemporaryFile screens;
    ASSERT_TRUE(screens.open());
    screens.write(R"({"screens": [
        {"name": "one", "x": 0, "y": 0, "width": 200, "height": 200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "two", "x": 200, "y": 0, "width": 200, "height": 200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}
    ]})");
    screens.close();
    QtShow qt(nullptr, screens.fileName());
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    {
        PelmoscreenWidget widget;
        widget.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        widget.setGeometry(10, 10, 32, 24);
        TPelmoscreen& control = widget.CreateControl();
        control.SetColor(RGB(0, 0, 255));
        control.SetBgMode(bmNone);
        control.SetCenter(true);
        control.SetStyle(1);
        // A 32 x 24 frame: red, with a green top-left pixel.
        Bitmap picture(32, 24);
        picture.Fill(RGB(255, 0, 0));
        picture.SetPixel(0, 0, RGB(0, 255, 0));
        control.PictureRef().Assign(picture);
        widget.show();
        ASSERT_EQ(widget.devicePixelRatioF(), 1.0);
        ASSERT_TRUE(RunToEnd(control));
        EXPECT_EQ(control.Width(), 32);

        widget.windowHandle()->setScreen(QGuiApplication::screens().at(1));
        QCoreApplication::processEvents();
        ASSERT_EQ(widget.devicePixelRatioF(), 2.0);
        // The 32 x 24 frame centred in 64 x 48 device pixels: from (16, 12) to (47, 35).
        struct Pixel {
            int x, y;
            QColor colour;
        } const expected[] = {{16, 12, QColor(0, 255, 0)}, {17, 12, QColor(255, 0, 0)}, {47, 35, QColor(255, 0, 0)},
                              {15, 12, QColor(0, 0, 255)},  {16, 11, QColor(0, 0, 255)},  {48, 35, QColor(0, 0, 255)},
                              {0, 0, QColor(0, 0, 255)},    {63, 47, QColor(0, 0, 255)}};
        for (const char* when : {"at the scale change", "after the next transition"}) {
            EXPECT_EQ(control.Width(), 64) << when;
            EXPECT_EQ(control.Height(), 48) << when;
            const QImage shown = widget.grab().toImage();
            ASSERT_EQ(shown.size(), QSize(64, 48)) << when;
            for (const Pixel& p : expected)
                EXPECT_EQ(shown.pixelColor(p.x, p.y).name().toStdString(), p.colour.name().toStdString())
                    << when << " at " << p.x << ", " << p.y;
            ASSERT_TRUE(RunToEnd(control));
        }
    }
}

}  // namespace
