#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as closing its window does: the show stops
// its music and gives the X server its saver settings back. The handler only writes a
// byte to a pipe; the Qt event loop reads it and runs `end` on the GUI thread.
#include <functional>

// Call once, after the QApplication exists.
void EndOnTerminationSignals(std::function<void()> end);
