#pragma once
// Whether the X display the windows need can be opened, asked before Qt is started: Qt
// aborts the process when it cannot connect.
#include <string>

namespace platform::x11 {

// Empty when the windows can be shown (or Qt was told to use a platform without a
// display); else the message for the user, "cannot open display ...".
std::string DisplayProblem();

}  // namespace platform::x11
