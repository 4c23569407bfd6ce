#pragma once
// The saver password check before the show ends.
#include <cstdint>

// True when the saver may end. With a host window (a preview) never; without password
// protection ("ScreenSaveUsePassword" of "Control Panel\desktop" absent, 0, or not a
// number) at once; otherwise the system's check through platform::PasswordProvider, with
// the cursor shown while it asks when showCursorWhileAsking. A check that cannot be made
// (no registry, no provider, an error) lets the saver end.
bool VerifySaverPassword(uint64_t window, bool showCursorWhileAsking);

