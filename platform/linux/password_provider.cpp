/*
 * Answers the password service with fixed replies: no change is made, and every check passes.
 */
#include "platform/linux/linux_services.h"

namespace platform::linux_impl {

int32_t NoPasswordProvider::ChangePassword(uint64_t)
{
    return -1;
}

bool NoPasswordProvider::VerifyPassword(uint64_t)
{
    return true;
}

}  // namespace platform::linux_impl
