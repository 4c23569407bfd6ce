#include "screens/inverted_picture.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "imaging/format_registry.h"
#include "platform/random.h"

void InvertBytes(std::vector<uint8_t>& bytes)
{
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(~b);
}

std::vector<uint8_t> ReadInvertedFile(const std::string& Source)
{
    std::vector<uint8_t> bytes = imaging::ReadPictureFile(Source);
    InvertBytes(bytes);
    return bytes;
}

bool InvertFile(const std::string& Source, const std::string& Dest)
{
    const std::vector<uint8_t> bytes = ReadInvertedFile(Source);
    // Written beside Dest under a name nobody can guess in advance, then renamed over it,
    // so Dest is never seen half written.
    const std::filesystem::path dest(Dest);
    std::filesystem::path temp = dest;
    temp += ".inv" + std::to_string(platform::Rng().Next(1 << 30)) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, dest, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}
