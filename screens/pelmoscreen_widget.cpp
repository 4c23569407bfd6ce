#include "screens/pelmoscreen_widget.h"

#include <QImage>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <cstdlib>

#include "graphics/xrgb_copy.h"
#include "platform/qt/bitmap_image.h"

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

namespace {

// Device pixels to the widget's (logical) pixels, rounded outwards.
QRect ToLogical(const TRect& r, qreal ratio)
{
    const int left = static_cast<int>(std::floor(r.Left / ratio));
    const int top = static_cast<int>(std::floor(r.Top / ratio));
    const int right = static_cast<int>(std::ceil(r.Right / ratio));
    const int bottom = static_cast<int>(std::ceil(r.Bottom / ratio));
    return QRect(left, top, right - left, bottom - top);
}

// Logical pixels to device pixels, rounded outwards.
QRect ToDevice(const QRect& r, qreal ratio)
{
    const int left = static_cast<int>(std::floor(r.left() * ratio));
    const int top = static_cast<int>(std::floor(r.top() * ratio));
    const int right = static_cast<int>(std::ceil((r.right() + 1) * ratio));
    const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) * ratio));
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

int32_t PelmoscreenWidget::ClientWidth() const
{
    return static_cast<int32_t>(std::lround(width() * devicePixelRatioF()));
}

int32_t PelmoscreenWidget::ClientHeight() const
{
    return static_cast<int32_t>(std::lround(height() * devicePixelRatioF()));
}

double PelmoscreenWidget::RefreshPeriod() const
{
    double hz = 0;
    if (const char* forced = std::getenv("IMAGESAVER_REFRESH_HZ"); forced && *forced)
        hz = std::atof(forced);
    else if (const QScreen* shown = screen())
        hz = shown->refreshRate();
    return hz >= 1 && hz <= 1000 ? 1000.0 / hz : 0;
}

void PelmoscreenWidget::InvalidateRect(const TRect& r)
{
    const QRect rect = ToLogical(r, devicePixelRatioF()).intersected(this->rect());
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

void PelmoscreenWidget::FollowClientArea()
{
    if (m_control && m_control->Align() == alClient &&
        (m_control->Width() != ClientWidth() || m_control->Height() != ClientHeight()))
        m_control->HostResized();
}

bool PelmoscreenWidget::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    // A window moved to a screen of another scale, or whose screen changed its scale, keeps
    // its logical size: no resize event tells of the new device size.
    case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
#endif
        FollowClientArea();
        update();
        break;
    default:
        break;
    }
    return handled;
}

void PelmoscreenWidget::paintEvent(QPaintEvent* event)
{
    // Whatever told of a new size or scale, or did not, a paint never places the picture
    // by a client area the window no longer has (laying out anew invalidates the window).
    FollowClientArea();
    m_invalid -= event->region();
    QPainter painter(this);
    // The control works in device pixels, so that a scale factor never halves the show's
    // resolution; the painter maps logical pixels onto them.
    const qreal ratio = devicePixelRatioF();
    const QRect controlDevice = m_control ? QRect(m_control->Left(), m_control->Top(), m_control->Width(),
                                                  m_control->Height())
                                          : QRect();
    const QRect controlRect = controlDevice.isEmpty() ? QRect() : ToLogical(TRect{controlDevice.left(), controlDevice.top(),
                                                                                  controlDevice.right() + 1,
                                                                                  controlDevice.bottom() + 1},
                                                                            ratio);
    // Whatever the control does not cover shows black.
    for (const QRect& r : event->region().subtracted(QRegion(controlRect)))
        painter.fillRect(r, Qt::black);
    if (!m_control || controlRect.isEmpty())
        return;

    const QRect update = ToDevice(event->rect(), ratio).intersected(controlDevice).translated(-controlDevice.topLeft());
    if (update.isEmpty())
        return;
    m_control->HandlePaint(TRect{update.left(), update.top(), update.right() + 1, update.bottom() + 1});
    const Bitmap& buffer = m_control->PaintBuffer();
    if (buffer.Empty())
        return;
    const QRect source = update.intersected(QRect(0, 0, buffer.Width(), buffer.Height()));
    if (source.isEmpty())
        return;
    // Wrap the buffer's bytes: no copy.
    const QImage image = platform::qt::WrapBitmap(buffer);
    const QRectF target(QPointF((source.left() + controlDevice.left()) / ratio, (source.top() + controlDevice.top()) / ratio),
                        QSizeF(source.width() / ratio, source.height() / ratio));
    painter.setClipRegion(event->region());
    if (m_control->ShowSettings().TransparentMode) {
        // Pixels of the transparent colour are not copied: the window keeps what it showed
        // there. Every other pixel is.
        painter.drawImage(target, WithoutColour(image.copy(source), m_control->ShowSettings().TransparentModeColor));
        return;
    }
    if (!PresentDirect(painter, event->region(), source, controlDevice.topLeft()))
        painter.drawImage(target, image, source);
}

bool PelmoscreenWidget::PresentDirect(QPainter& painter, const QRegion& region, const QRect& source,
                                      const QPoint& controlAt)
{
    // Where the window system's pixels lie: the backing store's image, painted at device
    // pixel scale 1 and moved only by the widget's place in its window.
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || devicePixelRatioF() != 1.0)
        return false;
    const QPoint offset(qRound(transform.dx()), qRound(transform.dy()));
    // The painter's own clip leaves out what covers the widget (opaque children): the
    // copy keeps to it as the painter would.
    QRegion target = region.translated(offset).intersected(image->rect());
    if (const QRegion system = engine->systemClip(); !system.isEmpty())
        target = target.intersected(system);
    const Bitmap& buffer = m_control->PaintBuffer();
    const QPoint shift = offset + controlAt;  // buffer to image
    uint8_t* bits = image->bits();
    for (const QRect& r : target) {
        const QRect part = r.translated(-shift).intersected(source);
        if (part.isEmpty())
            continue;
        CopyToXrgb(buffer, TRect{part.left(), part.top(), part.right() + 1, part.bottom() + 1}, bits,
                   static_cast<size_t>(image->bytesPerLine()), shift.x(), shift.y());
    }
    return true;
}

QImage PelmoscreenWidget::WithoutColour(const QImage& part, TColor colour)
{
    QImage argb = part.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    for (int y = 0; y < argb.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (row[x] == key)
                row[x] = 0;  // fully transparent: drawn over, it leaves the window as it was
    }
    return argb;
}

void PelmoscreenWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FollowClientArea();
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
