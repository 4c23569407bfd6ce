/*
 * Turns the decoder library's numeric error codes into TMPEGError exceptions with readable text.
 */
#include "music/mpeg_error.h"

namespace music {

const char* const MPEGErrorTexts[6] = {
    "MPEG library not loaded",
    "Internal decoder error",
    "Incorrect mode",
    "Input stream error",
    "Input stream is non-seekable",
    "Output device failure",
};

TMPEGError TMPEGError::FromCode(int32_t code)
{
    if (code >= 0 && code < 6)
        return TMPEGError(MPEGErrorTexts[code], static_cast<uint8_t>(code));
    // The code is kept cut to a byte, so -1 is stored as 255 while the text still shows -1.
    return TMPEGError("MPEG library error " + std::to_string(code), static_cast<uint8_t>(code));
}

}  // namespace music
