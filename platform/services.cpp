/*
 * Keeps the one process-wide service set in a function-local static, replaced whole by
 * InstallServices.
 */
#include "platform/services.h"

namespace platform {

ServiceSet& Services()
{
    static ServiceSet installed;
    return installed;
}

ServiceSet InstallServices(const ServiceSet& set)
{
    ServiceSet previous = Services();
    Services() = set;
    return previous;
}

}  // namespace platform
