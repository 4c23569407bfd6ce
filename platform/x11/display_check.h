#pragma once
// Whether the X display the windows need can be opened, asked before Qt is started (Qt
// aborts the process when it cannot connect). Asked only when the windows go to X11.
struct xcb_connection_t;

namespace platform::x11 {

// The answer comes with the connection that asked, held until Qt has its own: an X server
// whose last client leaves resets itself (Xvfb without -noreset does), and a connection
// made during the reset fails. Open it before any other connection comes and goes.
class DisplayCheck {
public:
    // Connects to DISPLAY.
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    bool Opened() const { return m_opened; }

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_opened = false;
};

}  // namespace platform::x11
