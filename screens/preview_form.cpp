/*
 * Creates the slideshow driver in preview mode the first time the program itself shows the form,
 * ignoring spontaneous shows from the window system, and hosts its control. On destruction the
 * control is unhosted before the driver is freed. CreatePreviewForm returns nothing when the host
 * window cannot be found.
 */
#include "screens/preview_form.h"

#include <QShowEvent>

#include "config/run_mode.h"
#include "screens/preview_host.h"

TPreviewForm::TPreviewForm()
{
    setWindowTitle(QStringLiteral("PreviewForm"));
    resize(517, 392);
}

TPreviewForm::~TPreviewForm()
{
    // The driver's control paints through this widget: it goes first.
    SetControl(nullptr);
    SlideShow.reset();
}

void TPreviewForm::showEvent(QShowEvent* event)
{
    PelmoscreenWidget::showEvent(event);
    if (!event->spontaneous() && !SlideShow)
        FormShow();
}

void TPreviewForm::FormShow()
{
    SlideShow = std::make_unique<TRunPelmoscreen>(*this, true);
    SetControl(SlideShow->ShowControl.get());
}

std::unique_ptr<QWidget> CreatePreviewForm()
{
    auto form = std::make_unique<TPreviewForm>();
    if (!ShowPreviewInHost(*form, HostWindow))
        return nullptr;
    return form;
}
