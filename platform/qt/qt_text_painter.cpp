/*
 * Measures and draws text through Qt. Both turn the core's Font into a QFont. Measuring uses a
 * fixed one-pixel image as its paint device, and drawing goes into a QImage over the target
 * bitmap's bytes, so painting writes straight into the bitmap.
 */
#include "platform/qt/qt_text_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/qt/bitmap_image.h"

namespace platform::qt {

namespace {

QFont ToQFont(const Font& font)
{
    QFont f(QString::fromStdString(font.Name));
    // A positive pixel height wins over the point size; with neither positive, the font keeps Qt's
    // default size.
    if (font.PixelHeight > 0)
        f.setPixelSize(font.PixelHeight);
    else if (font.Size > 0)
        f.setPointSize(font.Size);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.StrikeOut);
    return f;
}

// A paint device at 96 dpi (QImage's default resolution) for measuring.
const QImage& MeasureDevice()
{
    static const QImage device(1, 1, QImage::Format_BGR888);
    return device;
}

}  // namespace

TextExtent QtTextPainter::Measure(const Font& font, const std::string& text)
{
    const QFontMetrics metrics(ToQFont(font), &MeasureDevice());
    // The width is the text's advance and the height is the font's line height, not the bounds of
    // the drawn glyphs.
    return TextExtent{metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

void QtTextPainter::Draw(Bitmap& target, int32_t x, int32_t y, const Font& font, const std::string& text)
{
    if (target.Empty())
        return;
    QImage image = WrapBitmap(target);
    QPainter painter(&image);
    const QFont f = ToQFont(font);
    painter.setFont(f);
    painter.setPen(QColor(GetRValue(font.Color), GetGValue(font.Color), GetBValue(font.Color)));
    // The cell's top-left corner at (x, y): the baseline lies one ascent below it.
    const QFontMetrics metrics(f, &image);
    painter.drawText(QPoint(x, y + metrics.ascent()), QString::fromStdString(text));
}

}  // namespace platform::qt
