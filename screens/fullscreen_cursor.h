#pragma once
// The mouse cursor's display counter. Stands in for ShowCursor: each show adds one, each
// hide takes one away, and the cursor is seen while the count is 0 or more. Over the
// program's windows a hidden cursor is a blank override cursor.
//
// GUI thread only, once the QGuiApplication exists.
#include <cstdint>

void ShowSaverCursor();
void HideSaverCursor();
// The count now (0 at start: the cursor is seen).
int32_t SaverCursorCount();
