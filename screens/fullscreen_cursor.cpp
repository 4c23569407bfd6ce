#include "screens/fullscreen_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

namespace {

int32_t g_count = 0;
bool g_blank = false;  // the blank override cursor is pushed

// The cursor that shows nothing. Qt's Wayland platform sets no cursor at all for
// Qt::BlankCursor when the pointer enters a window it has not shown a cursor over yet, so
// the compositor's arrow stays; a transparent picture is set, and shows nothing.
QCursor BlankCursor()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return QCursor(Qt::BlankCursor);
    QPixmap nothing(1, 1);
    nothing.fill(Qt::transparent);
    return QCursor(nothing, 0, 0);
}

void Apply()
{
    const bool blank = g_count < 0;
    if (blank == g_blank)
        return;
    g_blank = blank;
    if (blank)
        QGuiApplication::setOverrideCursor(BlankCursor());
    else
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace

void ShowSaverCursor()
{
    ++g_count;
    Apply();
}

void HideSaverCursor()
{
    --g_count;
    Apply();
}

int32_t SaverCursorCount()
{
    return g_count;
}
