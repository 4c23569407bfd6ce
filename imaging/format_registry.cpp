#include "imaging/format_registry.h"

#include "imaging/byte_reader.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace imaging {

namespace {

// A file without extension: the format is told from its first bytes, among our own
// decoders (the platform's OLE picture loader did this job).
Picture DecodeBySignature(const DecodeSource& source)
{
    const Decoder* decoder = SniffPictureFormat(source.data);
    if (!decoder)
        Fail("Unknown picture format (file without extension)");
    return decoder->decode(source);
}

constexpr Decoder kJpeg{"JPEG", SniffJpeg, DecodeJpeg};
constexpr Decoder kPng{"PNG", SniffPng, DecodePng};
constexpr Decoder kGif{"GIF", SniffGif, DecodeGif};
constexpr Decoder kBmp{"BMP", SniffBmp, DecodeBmp};
constexpr Decoder kIco{"ICO", SniffIco, DecodeIco};
constexpr Decoder kWmf{"WMF", SniffWmf, DecodeWmf};
constexpr Decoder kEmf{"EMF", SniffEmf, DecodeEmf};
constexpr Decoder kTiff{"TIFF", SniffTiff, DecodeTiff};
constexpr Decoder kEps{"EPS", SniffEps, DecodeEps};
constexpr Decoder kTga{"TGA", SniffTga, DecodeTga};
constexpr Decoder kPcx{"PCX", SniffPcx, DecodePcx};
constexpr Decoder kSgi{"SGI", SniffSgi, DecodeSgi};
constexpr Decoder kPsd{"PSD", SniffPsd, DecodePsd};
constexpr Decoder kNetpbm{"Netpbm", SniffNetpbm, DecodeNetpbm};
constexpr Decoder kRla{"RLA", SniffRla, DecodeRla};
constexpr Decoder kAutodesk{"Autodesk", SniffAutodesk, DecodeAutodesk};
constexpr Decoder kPcd{"PCD", SniffPcd, DecodePcd};
constexpr Decoder kCut{"CUT", SniffCut, DecodeCut};
constexpr Decoder kPsp{"PSP", SniffPsp, DecodePsp};
constexpr Decoder kWebp{"WebP", SniffWebp, DecodeWebp};
constexpr Decoder kAvif{"AVIF", SniffAvif, DecodeAvif};
constexpr Decoder kHeif{"HEIF", SniffHeif, DecodeHeif};
constexpr Decoder kJxl{"JPEG XL", SniffJxl, DecodeJxl};
constexpr Decoder kBySignature{"by signature", nullptr, DecodeBySignature};

// Registration order at start-up: the platform's built-in formats, the JPEG module, the
// GIF module, the loader for names without extension, and last the image-format module,
// whose entries therefore win.
constexpr PictureFormat kFormats[] = {
    {"wmf", "Metafiles", &kWmf},
    {"emf", "Enhanced Metafiles", &kEmf},
    {"ico", "Icons", &kIco},
    {"bmp", "Bitmaps", &kBmp},

    {"jpeg", "JPEG Image File", &kJpeg},
    {"jpg", "JPEG Image File", &kJpeg},

    {"gif", "GIF Image", &kGif},

    {"", "", &kBySignature},

    {"bmp", "Windows bitmaps", &kBmp},
    {"ico", "Windows icons", &kIco},
    {"wmf", "Windows metafiles", &kWmf},
    {"emf", "Windows enhanced meta files", &kEmf},
    {"jfif", "JFIF images", &kJpeg},
    {"jpg", "JPG images", &kJpeg},
    {"jpe", "JPE images", &kJpeg},
    {"jpeg", "JPEG images", &kJpeg},
    {"rle", "Run length encoded Windows bitmaps", &kBmp},
    {"dib", "Device independant Windows bitmaps", &kBmp},
    {"win", "Truevision images", &kTga},
    {"vst", "Truevision images", &kTga},
    {"vda", "Truevision images", &kTga},
    {"tga", "Truevision images", &kTga},
    {"icb", "Truevision images", &kTga},
    {"tiff", "Macintosh TIFF images", &kTiff},
    {"tif", "PC TIF images", &kTiff},
    {"fax", "GFI fax images", &kTiff},
    {"eps", "Encapsulated Postscript images", &kEps},
    {"pcx", "ZSoft Paintbrush images", &kPcx},
    {"pcc", "ZSoft Paintbrush images", &kPcx},
    {"scr", "Word 5.x screen capture images", &kPcx},
    {"rpf", "Alias/Wavefront images", &kRla},
    {"rla", "Alias/Wavefront images", &kRla},
    {"sgi", "SGI true color images", &kSgi},
    {"rgb", "SGI true color images", &kSgi},
    {"rgba", "SGI true color images with alpha", &kSgi},
    {"bw", "SGI black/white images", &kSgi},
    {"psd", "Photoshop images", &kPsd},
    {"pdd", "Photoshop images", &kPsd},
    {"ppm", "Portable pixel map images", &kNetpbm},
    {"pgm", "Portable gray map images", &kNetpbm},
    {"pbm", "Portable bitmap images", &kNetpbm},
    {"cel", "Autodesk images", &kAutodesk},
    {"pic", "Autodesk images", &kAutodesk},
    {"pcd", "Kodak Photo-CD images", &kPcd},
    {"cut", "Dr. Halo images", &kCut},
    {"psp", "Paintshop Pro images", &kPsp},
    {"png", "Portable network graphic images", &kPng},

    // Formats of today's cameras, phones and the web, which the original never read.
    {"webp", "WebP images", &kWebp},
    {"avif", "AVIF images", &kAvif},
    {"heic", "HEIC images", &kHeif},
    {"heif", "HEIF images", &kHeif},
    {"jxl", "JPEG XL images", &kJxl},
};

// Files without extension: strong signatures first, so that a weak one cannot claim a
// file that a stronger one knows.
constexpr const Decoder* kSniffOrder[] = {
    &kPng, &kGif, &kJpeg, &kTiff, &kEps, &kPsd, &kPsp, &kPcd, &kSgi, &kAutodesk,
    &kEmf, &kWmf, &kBmp, &kIco, &kNetpbm, &kRla, &kPcx, &kTga, &kCut,
    &kWebp, &kAvif, &kHeif, &kJxl,
};

// Larger than any picture within the pixel limit in any format we read.
constexpr std::uintmax_t kMaxPictureFileBytes = 1ull << 30;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const PictureFormat> PictureFormats() { return kFormats; }

const PictureFormat* FindPictureFormat(std::string_view extension)
{
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    for (auto it = std::rbegin(kFormats); it != std::rend(kFormats); ++it) {
        if (it->extension == lower)
            return &*it;
    }
    return nullptr;
}

std::string PictureExtension(std::string_view fileName)
{
    const size_t slash = fileName.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

const Decoder* SniffPictureFormat(std::span<const uint8_t> data)
{
    for (const Decoder* decoder : kSniffOrder) {
        if (decoder->sniff && decoder->sniff(data))
            return decoder;
    }
    return nullptr;
}

Picture DecodePicture(std::span<const uint8_t> data, std::string_view extension, const std::filesystem::path& path,
                      FitBox fit)
{
    const PictureFormat* format = FindPictureFormat(extension);
    if (!format)
        Fail("Unknown picture file extension (." + std::string(extension) + ")");
    return format->decoder->decode(DecodeSource{data, path, fit});
}

std::vector<uint8_t> ReadPictureFile(const std::filesystem::path& file)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        Fail("Cannot read picture file " + file.string());
    if (size > kMaxPictureFileBytes)
        Fail("Picture file too large: " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        Fail("Cannot read picture file " + file.string());
    return bytes;
}

Picture LoadPicture(const std::filesystem::path& file, FitBox fit)
{
    const std::string extension = PictureExtension(file.string());
    // The extension is checked before the file is read, as the registry did.
    if (!FindPictureFormat(extension))
        Fail("Unknown picture file extension (." + extension + ")");
    const std::vector<uint8_t> bytes = ReadPictureFile(file);
    return DecodePicture(bytes, extension, file, fit);
}

}  // namespace imaging
