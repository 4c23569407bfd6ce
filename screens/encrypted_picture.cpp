/*
 * Reads a picture file whole and complements each byte, giving the decrypted bytes in memory.
 */
#include "screens/encrypted_picture.h"

#include "imaging/format_registry.h"

std::vector<uint8_t> ReadEncryptedPicture(const std::string& Source)
{
    std::vector<uint8_t> bytes = imaging::ReadPictureFile(Source);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(~b);
    return bytes;
}
