#include "platform/qt/locale_date.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace platform::qt {

std::string QtLocale::LongDate(int year, int month, int day) const
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    const QLocale locale = QLocale::system();
    // The locale's long format names the weekday too; a caption has no use for it. The
    // weekday's field goes with the punctuation and blanks that follow it.
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("dddd[,.]?\\s*")));
    return locale.toString(date, format.trimmed()).toStdString();
}

}  // namespace platform::qt
