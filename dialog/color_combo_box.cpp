/*
 * Fills a drop-down with sixteen named colours, each shown with a bordered swatch icon and
 * carrying its colour as an unsigned number under Qt::UserRole. SetColor first looks for the
 * colour among those sixteen entries and, failing that, keeps it in a seventeenth "Custom" entry
 * at index 16. Color reads the number back from whichever entry is current.
 */
#include "dialog/color_combo_box.h"

#include <QPainter>
#include <QPixmap>

const TFlatColorComboBox::NamedColor TFlatColorComboBox::kColors[16] = {
    {"Black", RGB(0x00, 0x00, 0x00)},   {"Maroon", RGB(0x80, 0x00, 0x00)},
    {"Green", RGB(0x00, 0x80, 0x00)},   {"Olive", RGB(0x80, 0x80, 0x00)},
    {"Navy", RGB(0x00, 0x00, 0x80)},    {"Purple", RGB(0x80, 0x00, 0x80)},
    {"Teal", RGB(0x00, 0x80, 0x80)},    {"Gray", RGB(0x80, 0x80, 0x80)},
    {"Silver", RGB(0xC0, 0xC0, 0xC0)},  {"Red", RGB(0xFF, 0x00, 0x00)},
    {"Lime", RGB(0x00, 0xFF, 0x00)},    {"Yellow", RGB(0xFF, 0xFF, 0x00)},
    {"Blue", RGB(0x00, 0x00, 0xFF)},    {"Fuchsia", RGB(0xFF, 0x00, 0xFF)},
    {"Aqua", RGB(0x00, 0xFF, 0xFF)},    {"White", RGB(0xFF, 0xFF, 0xFF)},
};

namespace {

constexpr int kColorRole = Qt::UserRole;

QIcon Swatch(TColor color)
{
    QPixmap pixmap(20, 12);
    pixmap.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // Drawing to width-1 and height-1 keeps the one-pixel outline inside the 20 by 12 pixmap.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

}  // namespace

TFlatColorComboBox::TFlatColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(20, 12));
    for (const NamedColor& c : kColors)
        addItem(Swatch(c.color), QString::fromLatin1(c.name), QVariant::fromValue<uint>(c.color));
}

void TFlatColorComboBox::SetColor(TColor color)
{
    for (int i = 0; i < count(); ++i) {
        // The bound skips the "Custom" entry at index 16, so only the sixteen named colours can
        // match here.
        if (i < static_cast<int>(std::size(kColors)) && itemData(i, kColorRole).toUInt() == color) {
            setCurrentIndex(i);
            return;
        }
    }
    const int custom = static_cast<int>(std::size(kColors));
    // The custom entry is added only once; later calls overwrite its text, icon and colour, so the
    // list never grows beyond seventeen.
    if (count() <= custom)
        addItem(QString());
    setItemText(custom, tr("Custom"));
    setItemIcon(custom, Swatch(color));
    setItemData(custom, QVariant::fromValue<uint>(color), kColorRole);
    setCurrentIndex(custom);
}

TColor TFlatColorComboBox::Color() const
{
    // The index is -1 only when no entry is selected, for example after the list is cleared.
    return currentIndex() < 0 ? clBlack : static_cast<TColor>(currentData(kColorRole).toUInt());
}
