#include "platform/qt/pelmoscreen_widget.h"

#include <QBitmap>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace platform::qt {

PelmoscreenWidget::PelmoscreenWidget(QWidget* parent) : QWidget(parent)
{
    // The control is opaque and never lets the background be erased: every repaint is
    // one copy of its paint buffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

PelmoscreenWidget::~PelmoscreenWidget()
{
    // The owned control ends its worker while this widget can still serve it.
    m_owned.reset();
}

void PelmoscreenWidget::SetControl(TCustomPelmoscreen* control)
{
    m_control = control;
    if (m_control)
        m_control->HostResized();
    update();
}

TPelmoscreen& PelmoscreenWidget::CreateControl()
{
    m_owned = std::make_unique<TPelmoscreen>(this);
    m_owned->SetAutoSize(false);
    m_owned->SetAlign(alClient);
    SetControl(m_owned.get());
    return *m_owned;
}

void PelmoscreenWidget::InvalidateRect(const TRect& r)
{
    const QRect rect = QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top).intersected(this->rect());
    if (rect.isEmpty())
        return;
    m_invalid += rect;
    update(rect);
}

void PelmoscreenWidget::RepaintNow()
{
    if (m_invalid.isEmpty() || !isVisible())
        return;
    const QRegion region = m_invalid;
    m_invalid = QRegion();
    repaint(region);
}

void PelmoscreenWidget::paintEvent(QPaintEvent* event)
{
    m_invalid -= event->region();
    QPainter painter(this);
    const QRect controlRect = m_control ? QRect(m_control->Left(), m_control->Top(), m_control->Width(),
                                                m_control->Height())
                                        : QRect();
    // Whatever the control does not cover shows black.
    for (const QRect& r : event->region().subtracted(QRegion(controlRect)))
        painter.fillRect(r, Qt::black);
    if (!m_control || controlRect.isEmpty())
        return;

    const QRect update = event->rect().intersected(controlRect).translated(-controlRect.topLeft());
    if (update.isEmpty())
        return;
    m_control->HandlePaint(TRect{update.left(), update.top(), update.right() + 1, update.bottom() + 1});
    const Bitmap& buffer = m_control->PaintBuffer();
    if (buffer.Empty())
        return;
    // Wrap the buffer's bytes: no copy.
    const QImage image(buffer.Bits(), buffer.Width(), buffer.Height(), buffer.Stride(), QImage::Format_BGR888);
    painter.setClipRegion(event->region());
    if (m_control->TransparentMode) {
        // Pixels of the transparent colour are not copied: the window keeps what it showed.
        const TColor c = m_control->TransparentModeColor;
        const QImage mask = image.createMaskFromColor(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)), Qt::MaskOutColor);
        QRegion keep(QBitmap::fromImage(mask));
        keep.translate(controlRect.topLeft());
        painter.setClipRegion(event->region().intersected(keep));
    }
    painter.drawImage(update.topLeft() + controlRect.topLeft(), image, update);
}

void PelmoscreenWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_control)
        m_control->HostResized();
}

void PelmoscreenWidget::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_control)
        m_control->MouseEnter();
}

void PelmoscreenWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_control)
        m_control->MouseLeave();
}

}  // namespace platform::qt
