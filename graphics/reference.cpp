/*
 * Reads the reference-path switch from the environment once and keeps that answer for the whole
 * run.
 */
#include "graphics/reference.h"

#include <cstdlib>
#include <cstring>

namespace graphics {

bool UseReferencePaths()
{
    // The lambda runs only on the first call, so later changes to the variable are ignored.
    static const bool on = [] {
        const char* v = std::getenv("IMAGESAVER_REFERENCE");
        return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
    }();
    return on;
}

}  // namespace graphics
