#pragma once
// Encrypted pictures (the saver's ImageEncrypt): files stored with every byte replaced by
// its bitwise complement. The operation is its own inverse, so the same routine encrypts
// and decrypts.
//
// The slideshow decrypts a picture into memory and decodes it from there: no copy of the
// picture is ever written to disk.
#include <cstdint>
#include <string>
#include <vector>

// The whole of Source, decrypted. Throws imaging::DecodeError when Source cannot be read
// (or is larger than any picture we take).
std::vector<uint8_t> ReadEncryptedPicture(const std::string& Source);
