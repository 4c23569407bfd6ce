#include "screens/fullscreen_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

int32_t g_count = 0;
bool g_blank = false;  // the blank override cursor is pushed

void Apply()
{
    const bool blank = g_count < 0;
    if (blank == g_blank)
        return;
    g_blank = blank;
    if (blank)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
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
