/*
 * Maps file extensions to decoders and runs the decoding. kFormats keeps the platform's
 * registration order, and FindPictureFormat searches it from the end, so the later row wins when
 * an extension repeats. The row with the empty extension sends files without an extension to
 * DecodeBySignature, which tries kDecoders in the order IMAGING_DECODERS gives and takes the first
 * decoder whose sniff accepts the bytes. LoadPicture checks the extension, reads the whole file
 * under a size cap, then decodes through the row it found, passing the path and the fit box on.
 */
#include "imaging/format_registry.h"

#include <array>
#include <fstream>

#include "base/ascii.h"
#include "base/file_extension.h"
#include "imaging/byte_reader.h"

namespace imaging {

namespace {

// A file without extension: the format is told from its first bytes, among our own
// decoders (the platform's OLE picture loader did this job).
Picture DecodeBySignature(const DecodeSource& source)
{
    // Decoders whose sniff is nullptr are skipped. SniffCut always answers false, so a Dr. Halo
    // file without an extension is never recognised here.
    const Decoder* decoder = SniffPictureFormat(source.data);
    if (!decoder)
        Fail("Unknown picture format (file without extension)");
    return decoder->decode(source);
}

// Not in kDecoders and with no sniff, so SniffPictureFormat never returns it; it is reached only
// through the empty-extension row of kFormats.
constexpr Decoder kBySignature{"by signature", nullptr, DecodeBySignature};

// Registration order at start-up: the platform's built-in formats, the JPEG module, the
// GIF module, the loader for names without extension, and last the image-format module,
// whose entries therefore win.
constexpr PictureFormat kFormats[] = {
    {"wmf", "Metafiles", &kWmfDecoder},
    {"emf", "Enhanced Metafiles", &kEmfDecoder},
    {"ico", "Icons", &kIcoDecoder},
    {"bmp", "Bitmaps", &kBmpDecoder},

    {"jpeg", "JPEG Image File", &kJpegDecoder},
    {"jpg", "JPEG Image File", &kJpegDecoder},

    {"gif", "GIF Image", &kGifDecoder},

    {"", "", &kBySignature},

    {"bmp", "Windows bitmaps", &kBmpDecoder},
    {"ico", "Windows icons", &kIcoDecoder},
    {"wmf", "Windows metafiles", &kWmfDecoder},
    {"emf", "Windows enhanced meta files", &kEmfDecoder},
    {"jfif", "JFIF images", &kJpegDecoder},
    {"jpg", "JPG images", &kJpegDecoder},
    {"jpe", "JPE images", &kJpegDecoder},
    {"jpeg", "JPEG images", &kJpegDecoder},
    {"rle", "Run length encoded Windows bitmaps", &kBmpDecoder},
    {"dib", "Device independant Windows bitmaps", &kBmpDecoder},
    {"win", "Truevision images", &kTgaDecoder},
    {"vst", "Truevision images", &kTgaDecoder},
    {"vda", "Truevision images", &kTgaDecoder},
    {"tga", "Truevision images", &kTgaDecoder},
    {"icb", "Truevision images", &kTgaDecoder},
    {"tiff", "Macintosh TIFF images", &kTiffDecoder},
    {"tif", "PC TIF images", &kTiffDecoder},
    {"fax", "GFI fax images", &kTiffDecoder},
    {"eps", "Encapsulated Postscript images", &kEpsDecoder},
    {"pcx", "ZSoft Paintbrush images", &kPcxDecoder},
    {"pcc", "ZSoft Paintbrush images", &kPcxDecoder},
    {"scr", "Word 5.x screen capture images", &kPcxDecoder},
    {"rpf", "Alias/Wavefront images", &kRlaDecoder},
    {"rla", "Alias/Wavefront images", &kRlaDecoder},
    {"sgi", "SGI true color images", &kSgiDecoder},
    {"rgb", "SGI true color images", &kSgiDecoder},
    {"rgba", "SGI true color images with alpha", &kSgiDecoder},
    {"bw", "SGI black/white images", &kSgiDecoder},
    {"psd", "Photoshop images", &kPsdDecoder},
    {"pdd", "Photoshop images", &kPsdDecoder},
    {"ppm", "Portable pixel map images", &kNetpbmDecoder},
    {"pgm", "Portable gray map images", &kNetpbmDecoder},
    {"pbm", "Portable bitmap images", &kNetpbmDecoder},
    {"cel", "Autodesk images", &kAutodeskDecoder},
    {"pic", "Autodesk images", &kAutodeskDecoder},
    {"pcd", "Kodak Photo-CD images", &kPcdDecoder},
    {"cut", "Dr. Halo images", &kCutDecoder},
    {"psp", "Paintshop Pro images", &kPspDecoder},
    {"png", "Portable network graphic images", &kPngDecoder},

    // Formats of today's cameras, phones and the web, read after the classic formats.
    {"webp", "WebP images", &kWebpDecoder},
    {"avif", "AVIF images", &kAvifDecoder},
    {"heic", "HEIC images", &kHeifDecoder},
    {"heif", "HEIF images", &kHeifDecoder},
    {"jxl", "JPEG XL images", &kJxlDecoder},
};

#define IMAGING_DECODER_ADDRESS(Symbol, Name) &k##Symbol##Decoder,
constexpr const Decoder* kDecoders[] = {IMAGING_DECODERS(IMAGING_DECODER_ADDRESS)};
#undef IMAGING_DECODER_ADDRESS

// Larger than any picture within the pixel limit in any format we read.
constexpr std::uintmax_t kMaxPictureFileBytes = 1ull << 30;

}  // namespace

std::span<const PictureFormat> PictureFormats() { return kFormats; }

std::span<const Decoder* const> PictureDecoders() { return kDecoders; }

const PictureFormat* FindPictureFormat(std::string_view extension)
{
    const std::string lower = LowerAscii(extension);
    // Searching from the end makes the later row win. For "bmp" it returns the "Windows bitmaps"
    // row, not "Bitmaps", and both rows lead to kBmpDecoder.
    for (auto it = std::rbegin(kFormats); it != std::rend(kFormats); ++it) {
        // Every extension in the table is lowercase, so "JPG" matches after lowering. An empty
        // extension matches the "" row and so decodes by signature.
        if (it->extension == lower)
            return &*it;
    }
    return nullptr;
}

std::string PictureExtension(std::string_view fileName)
{
    const std::string ext = ExtractFileExt(fileName);
    // The first character, the dot, is dropped, so "photo.JPG" gives "JPG" and a name without a
    // dot gives "".
    return ext.empty() ? ext : ext.substr(1);
}

const Decoder* SniffPictureFormat(std::span<const uint8_t> data)
{
    for (const Decoder* decoder : kDecoders) {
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
    // The error_code form reports a missing or unreadable file as a DecodeError rather than a
    // filesystem exception.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        Fail("Cannot read picture file " + file.string());
    // The 1 GiB cap is checked before the buffer is allocated, so a huge file never causes an
    // allocation of its size.
    if (size > kMaxPictureFileBytes)
        Fail("Picture file too large: " + file.string());
    std::ifstream in(file, std::ios::binary);
    // The buffer is sized from file_size. If the file shrank meanwhile, the read comes up short
    // and fails below rather than leaving stale bytes.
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
    // The path goes along so that the Dr. Halo decoder can look for its palette file beside the
    // picture.
    return DecodePicture(bytes, extension, file, fit);
}

}  // namespace imaging
