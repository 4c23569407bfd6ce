#pragma once
// The Qt window side of the show control: a widget that hosts one control, paints its
// PaintBuffer, follows changes of size and of scale (the client area counts device pixels)
// and passes mouse enter and leave on. It is the control's platform::ControlHost. The
// worker thread's frame requests are served by the Qt event loop through the GUI-thread
// service (platform/qt/qt_services.h); nothing here waits for them.
//
// GUI thread only. A control set with SetControl must outlive its hosting, or be
// replaced first; a control made with CreateControl is owned and destroyed here.
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <memory>

#include "platform/control_host.h"
#include "platform/qt/qt_text_painter.h"
#include "transitions/pelmoscreen.h"

class PelmoscreenWidget : public QWidget, public platform::ControlHost {
public:
    explicit PelmoscreenWidget(QWidget* parent = nullptr);
    ~PelmoscreenWidget() override;

    // Hosts control (not owned); nullptr hosts none.
    void SetControl(TCustomPelmoscreen* control);
    // Makes a TPelmoscreen owned by this widget, filling it, and hosts it.
    TPelmoscreen& CreateControl();
    TCustomPelmoscreen* Control() const { return m_control; }

    // ControlHost.
    void InvalidateRect(const TRect& r) override;
    void RepaintNow() override;
    // In device pixels: the widget's size times the screen's scale factor.
    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;
    platform::TextPainter* Text() override { return &m_text; }
    // From the refresh rate of the widget's screen; IMAGESAVER_REFRESH_HZ (a number of
    // hertz, 0 for none) replaces it.
    double RefreshPeriod() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // part with every pixel of colour made fully transparent (ARGB32).
    static QImage WithoutColour(const QImage& part, TColor colour);

private:
    // Copies the buffer's part source under region straight into the window's 32-bit
    // pixels, widening it on the way (the control lies at controlAt in the widget); false,
    // having drawn nothing, when the painter does not paint such pixels at scale 1.
    bool PresentDirect(QPainter& painter, const QRegion& region, const QRect& source, const QPoint& controlAt);
    // Lays the control out anew when it fills the window and no longer has the window's
    // client area (a resize, or a scale change that leaves the logical size as it was).
    void FollowClientArea();

    TCustomPelmoscreen* m_control = nullptr;
    std::unique_ptr<TPelmoscreen> m_owned;
    QRegion m_invalid;  // invalidated and not yet painted, for RepaintNow
    platform::qt::QtTextPainter m_text;
};
