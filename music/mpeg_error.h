#pragma once
// The MPEG player's exception: the decoder library's error code and its fixed text.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace music {

class TMPEGError : public std::runtime_error {
public:
    TMPEGError(const std::string& message, uint8_t code) : std::runtime_error(message), ErrorCode(code) {}
    // The text of the library's code; codes without a text of their own get a generic one.
    static TMPEGError FromCode(int32_t code);

    uint8_t ErrorCode;
};

// The library's error texts, indexed by its code.
extern const char* const MPEGErrorTexts[6];

inline constexpr uint8_t mpegNotLoaded = 0;
inline constexpr uint8_t mpegIncorrectMode = 2;
inline constexpr uint8_t mpegOutputFailure = 5;  // no sound device, or its file cannot be written
inline constexpr uint8_t mpegNoStreamName = 254;

}  // namespace music
