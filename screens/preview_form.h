#pragma once
// The live preview: the real slideshow in miniature inside the host window of the display
// settings (/p <window id>). A slideshow driver in preview mode fills the window: no
// captions, no background picture, every picture padded to the whole window. No password
// check, no music, nothing told to the system: the preview only shows.
//
// GUI thread only. The process ends when the host window goes away (screens/preview_host.h).
#include <memory>

#include "screens/pelmoscreen_widget.h"
#include "screens/run_pelmoscreen.h"

class TPreviewForm : public PelmoscreenWidget {
public:
    // Its own size (517 x 392) and caption serve only when there is no host window.
    TPreviewForm();
    ~TPreviewForm() override;

    // Made when the window is first shown; it lives as long as the window.
    std::unique_ptr<TRunPelmoscreen> SlideShow;

protected:
    void showEvent(QShowEvent* event) override;  // FormShow

private:
    void FormShow();
};

// The main window of /p: the live show inside HostWindow, shown.
std::unique_ptr<QWidget> CreatePreviewForm();
