#pragma once
// Whether the X display the windows need can be opened, asked before Qt is started: Qt
// aborts the process when it cannot connect.
#include <string>

struct xcb_connection_t;

namespace platform::x11 {

// The answer comes with the connection that asked, held until Qt has its own: an X server
// whose last client leaves resets itself (Xvfb without -noreset does), and a connection
// made during the reset fails. Open it before any other connection comes and goes.
class DisplayCheck {
public:
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // Empty when the windows can be shown (or Qt was told to use a platform without a
    // display); else the message for the user, "cannot open display ...".
    const std::string& Problem() const { return m_problem; }

private:
    xcb_connection_t* m_connection = nullptr;
    std::string m_problem;
};

}  // namespace platform::x11
