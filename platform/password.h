#pragma once
// The system's screen-saver password services. Stands in for the password-change
// dialog of MPR.DLL and the password check of PASSWORD.CPL.
#include <cstdint>

namespace platform {

class PasswordProvider {
public:
    virtual ~PasswordProvider() = default;
    // Shows the system's dialog for changing the saver password, owned by the given window.
    // Returns the system's result, or -1 when the system offers no such dialog.
    virtual int32_t ChangePassword(uint64_t ownerWindow) = 0;
    // Asks the user for the saver password. True when the saver may end: the password
    // was right, or the system offers no check.
    virtual bool VerifyPassword(uint64_t ownerWindow) = 0;
};

}  // namespace platform
