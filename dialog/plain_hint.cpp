#include "dialog/plain_hint.h"

#include <QTextDocument>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char kHintProperty[] = "plainHint";

}  // namespace

void SetPlainHint(QWidget* widget, const QString& hint)
{
    widget->setProperty(kHintProperty, hint);
    // Text Qt would take for markup goes in as markup that says the text literally.
    widget->setToolTip(Qt::mightBeRichText(hint) ? Qt::convertFromPlainText(hint, Qt::WhiteSpacePre) : hint);
}

QString HintOf(const QWidget* widget)
{
    const QVariant hint = widget->property(kHintProperty);
    return hint.isValid() ? hint.toString() : widget->toolTip();
}
