// Encapsulated PostScript: PostScript is not rendered here, so an EPS picture is its
// TIFF preview, found through the binary header that DOS EPS files start with.
#include <cstring>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

bool SniffEps(std::span<const uint8_t> data)
{
    static constexpr uint8_t kSignature[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    return data.size() >= 4 && std::memcmp(data.data(), kSignature, 4) == 0;
}

Picture DecodeEps(const DecodeSource& source)
{
    ByteReader in(source.data, "EPS");
    if (source.data.size() >= 4 && !SniffEps(source.data)) {
        if (source.data.size() >= 4 && std::memcmp(source.data.data(), "%!PS", 4) == 0)
            Fail("EPS file has no TIFF preview (PostScript is not rendered here)");
        Fail("Invalid EPS signature");
    }
    in.Skip(20);
    const uint32_t offset = in.U32LE();
    const uint32_t length = in.U32LE();
    if (offset == 0 || length == 0)
        Fail("EPS file has no TIFF preview (PostScript is not rendered here)");
    in.Seek(offset);
    const std::span<const uint8_t> tiff = in.Bytes(length);
    return DecodeTiff(DecodeSource{tiff, {}});
}

}  // namespace imaging
