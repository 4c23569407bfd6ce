// The preview windows offscreen: the static picture's stretch and its failure, and what
// placing a preview in a host window does where there is no X11 display. The embedding in
// a real host window is run end to end under Xvfb (e2e/preview/run.sh).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "config/run_mode.h"
#include "config/settings.h"
#include "config/utils.h"
#include "imaging/png_encoder.h"
#include "screens/commerce_preview_form.h"
#include "screens/preview_host.h"
#include "../config/temp_folder.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "preview_form_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

constexpr QRgb kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000;

TEST(CommercePreviewForm, StretchesThePictureTo152x112WhateverItsShape)
{
    App();
    TempFolder folder;
    // A tall picture, left half red and right half blue: enlarged 30 -> 152 across, the
    // platform's rule puts the seam between columns 75 and 76.
    Bitmap picture(30, 90);
    picture.FillRect(TRect{0, 0, 15, 90}, RGB(255, 0, 0));
    picture.FillRect(TRect{15, 0, 30, 90}, RGB(0, 0, 255));
    SaverSetting.Build_StaticImage = folder.Path() + "static.png";
    imaging::SavePng(picture, SaverSetting.Build_StaticImage);
    HostWindow = 0;

    TCommercePreviewForm form;
    form.show();
    const QImage image = form.Image1->pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(152, 112));
    for (int y : {0, 55, 111}) {
        EXPECT_EQ(At(image, 0, y), kRed);
        EXPECT_EQ(At(image, 75, y), kRed);
        EXPECT_EQ(At(image, 76, y), kBlue);
        EXPECT_EQ(At(image, 151, y), kBlue);
    }
    // On the window: at (4, 4), black around it.
    const QImage shown = form.grab().toImage();
    EXPECT_EQ(At(shown, 4, 4), kRed);
    EXPECT_EQ(At(shown, 155, 115), kBlue);
    for (auto [x, y] : {std::pair{3, 3}, {156, 4}, {4, 116}, {600, 400}})
        EXPECT_EQ(At(shown, x, y), kBlack) << x << "," << y;
    EXPECT_FALSE(form.Label1->isVisible());
}

TEST(CommercePreviewForm, UnreadablePictureLeavesItBlackAndNamesTheSaverInTheHiddenLabel)
{
    App();
    TempFolder folder;
    for (const std::string& file : {std::string("missing.png"), folder.Write("broken.png", "not a png")}) {
        SCOPED_TRACE(file);
        SaverSetting.Build_StaticImage = file == "missing.png" ? folder.Path() + file : file;
        SetProgramFileName(folder.Path() + "Sunset Saver.scr");
        HostWindow = 0;

        TCommercePreviewForm form;
        form.show();
        EXPECT_TRUE(form.Image1->pixmap().isNull());
        EXPECT_EQ(form.Label1->text().toStdString(), "Sunset Saver");
        EXPECT_FALSE(form.Label1->isVisible());
        EXPECT_EQ(At(form.grab().toImage(), 10, 10), kBlack);
    }
}

TEST(PreviewHost, WithoutX11DisplayOnlyNoHostShowsAWindow)
{
    App();
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_FALSE(HostWindowSize(0x400001).has_value());
    for (int32_t host : {0x400001, -1}) {
        QWidget form;
        EXPECT_FALSE(ShowPreviewInHost(form, host)) << host;
        EXPECT_FALSE(form.isVisible());
    }
    // Without a host the preview is an ordinary window of its own.
    QWidget form;
    EXPECT_TRUE(ShowPreviewInHost(form, 0));
    EXPECT_TRUE(form.isVisible());
}

}  // namespace
