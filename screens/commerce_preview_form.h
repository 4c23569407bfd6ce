#pragma once
#include <memory>
// The static preview: one fixed picture of the saver (Build_StaticImage) stretched to
// 152 x 112 at (4, 4) on a black window, inside the host window of the display settings.
// Chosen instead of the live preview when UseStaticPreview() holds.
//
// GUI thread only. The process ends when the host window goes away (screens/preview_host.h).
#include <QLabel>
#include <QWidget>

class TCommercePreviewForm : public QWidget {
public:
    // Its own size (696 x 480) and caption serve only when there is no host window.
    TCommercePreviewForm();

    QLabel* Label1;  // the saver's name when the picture cannot be loaded; never shown
    QLabel* Image1;  // the picture, stretched to its 152 x 112

    // The size every static picture is stretched to, whatever its own.
    static constexpr int kImageWidth = 152;
    static constexpr int kImageHeight = 112;

protected:
    void showEvent(QShowEvent* event) override;  // FormShow

private:
    void FormShow();
    bool m_shown = false;
};

// The main window of /p with a static preview: the one fixed picture inside HostWindow, shown.
std::unique_ptr<QWidget> CreateCommercePreviewForm();
