// What a photo says about itself, read with Exiv2 (EXIF, IPTC, XMP) and, for HEIF and AVIF
// files whose blocks Exiv2 cannot reach, with libheif.
#include "imaging/module/module_decoders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>

namespace imaging {

namespace {

// Descriptions cameras write by themselves: they name the camera, not the photo.
constexpr std::array kCameraDescriptions = {
    "OLYMPUS DIGITAL CAMERA", "SONY DSC", "DIGITAL CAMERA", "KONICA MINOLTA DIGITAL CAMERA",
    "MINOLTA DIGITAL CAMERA", "Default", "DCIM", "SAMSUNG", "LEICA",
};

// Where a title may stand, the most deliberate first: what a photo manager wrote over
// what the camera did.
enum class Store { Xmp, Iptc, Exif };
struct TitleSource {
    Store store;
    const char* key;
};
constexpr TitleSource kTitleSources[] = {
    {Store::Xmp, "Xmp.dc.title"},
    {Store::Xmp, "Xmp.dc.description"},
    {Store::Iptc, "Iptc.Application2.Caption"},
    {Store::Iptc, "Iptc.Application2.ObjectName"},
    {Store::Exif, "Exif.Image.ImageDescription"},
};

constexpr const char* kDateKeys[] = {"Exif.Photo.DateTimeOriginal", "Xmp.exif.DateTimeOriginal",
                                     "Xmp.photoshop.DateCreated", "Exif.Photo.DateTimeDigitized"};

// Longest title kept, in bytes; a caption is one line on the screen.
constexpr size_t kTitleLimit = 200;

void SetUpLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);  // HEIF and AVIF
    });
}

// One line: control characters become spaces, runs of blanks one, the ends trimmed, a
// long text cut at a character boundary.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (char c : text) {
        const bool blank = static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ';
        if (blank) {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    if (line.size() > kTitleLimit) {
        size_t cut = kTitleLimit;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line.resize(cut);
        line += "\xE2\x80\xA6";  // an ellipsis
    }
    return line;
}

bool IsCameraDescription(const std::string& text)
{
    return std::find(kCameraDescriptions.begin(), kCameraDescriptions.end(), text) != kCameraDescriptions.end();
}

std::string ValueText(const Exiv2::Value& value)
{
    // A language alternative gives its default language, else its first entry.
    if (value.typeId() == Exiv2::langAlt) {
        const auto& alt = static_cast<const Exiv2::LangAltValue&>(value);
        const std::string text = alt.toString(0);
        if (!text.empty() || alt.value_.empty())
            return text;
        return alt.value_.begin()->second;
    }
    return value.toString();
}

std::optional<std::string> Lookup(Exiv2::Image& image, Store store, const char* key)
{
    switch (store) {
    case Store::Xmp: {
        const Exiv2::XmpData& data = image.xmpData();
        const auto it = data.findKey(Exiv2::XmpKey(key));
        if (it != data.end())
            return ValueText(it->value());
        break;
    }
    case Store::Iptc: {
        const Exiv2::IptcData& data = image.iptcData();
        const auto it = data.findKey(Exiv2::IptcKey(key));
        if (it != data.end())
            return it->value().toString();
        break;
    }
    case Store::Exif: {
        const Exiv2::ExifData& data = image.exifData();
        const auto it = data.findKey(Exiv2::ExifKey(key));
        if (it != data.end())
            return it->value().toString();
        break;
    }
    }
    return std::nullopt;
}

std::string TitleOf(Exiv2::Image& image)
{
    for (const TitleSource& source : kTitleSources) {
        std::optional<std::string> text;
        try {
            text = Lookup(image, source.store, source.key);
        } catch (const std::exception&) {
            continue;
        }
        if (!text)
            continue;
        const std::string line = OneLine(*text);
        if (!line.empty() && !IsCameraDescription(line))
            return line;
    }
    return {};
}

std::optional<PhotoDate> DateOf(Exiv2::Image& image)
{
    for (const char* key : kDateKeys) {
        const Store store = key[0] == 'X' ? Store::Xmp : Store::Exif;
        try {
            if (const std::optional<std::string> text = Lookup(image, store, key))
                if (const std::optional<PhotoDate> date = ParsePhotoDate(*text))
                    return date;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// What a HEIF or AVIF file (an ISO media file) attaches to its primary picture, found by
// libheif: the EXIF item as a TIFF header and its directories, and the XMP packet. Exiv2
// alone does not find them in every writer's layout.
struct HeifMetadata {
    std::vector<uint8_t> exif;
    std::string xmp;
};

constexpr const char* kXmpContentType = "application/rdf+xml";

// The EXIF item starts with the offset of the TIFF header after its own four bytes.
std::vector<uint8_t> TiffOfExifItem(const std::vector<uint8_t>& item)
{
    if (item.size() <= 4)
        return {};
    const size_t offset = 4 + (size_t{item[0]} << 24 | size_t{item[1]} << 16 | size_t{item[2]} << 8 | item[3]);
    if (offset >= item.size())
        return {};
    return {item.begin() + static_cast<std::ptrdiff_t>(offset), item.end()};
}

HeifMetadata ReadHeifBlocks(heif_image_handle* handle)
{
    HeifMetadata metadata;
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
    if (count <= 0)
        return metadata;
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    const int listed = heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
    for (int i = 0; i < listed; ++i) {
        const heif_item_id id = ids[static_cast<size_t>(i)];
        const char* type = heif_image_handle_get_metadata_type(handle, id);
        const char* content = heif_image_handle_get_metadata_content_type(handle, id);
        const bool exif = type && std::strcmp(type, "Exif") == 0;
        const bool xmp = type && std::strcmp(type, "mime") == 0 && content && std::strcmp(content, kXmpContentType) == 0;
        const size_t size = heif_image_handle_get_metadata_size(handle, id);
        // An item can claim no more than the bytes read hold.
        if ((!exif && !xmp) || size == 0 || size > kMetadataReadLimit)
            continue;
        std::vector<uint8_t> item(size);
        if (heif_image_handle_get_metadata(handle, id, item.data()).code != heif_error_Ok)
            continue;
        if (exif && metadata.exif.empty())
            metadata.exif = TiffOfExifItem(item);
        else if (xmp && metadata.xmp.empty())
            metadata.xmp.assign(item.begin(), std::find(item.begin(), item.end(), uint8_t{0}));
    }
    return metadata;
}

HeifMetadata HeifMetadataOf(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0)
        return {};
    HeifMetadata metadata;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    if (context &&
        heif_context_read_from_memory_without_copy(context, bytes.data(), bytes.size(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok)
        metadata = ReadHeifBlocks(handle);
    if (handle)
        heif_image_handle_release(handle);
    if (context)
        heif_context_free(context);
    return metadata;
}

// Fills what metadata lacks from the file's HEIF blocks, when it is such a file.
void ReadHeifMetadata(std::span<const uint8_t> bytes, PhotoMetadata& metadata)
{
    const HeifMetadata blocks = HeifMetadataOf(bytes);
    if (blocks.exif.empty() && blocks.xmp.empty())
        return;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(Exiv2::ImageType::xmp);
    if (!blocks.exif.empty()) {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, blocks.exif.data(), static_cast<uint32_t>(blocks.exif.size()));
        image->setExifData(exif);
    }
    if (!blocks.xmp.empty()) {
        Exiv2::XmpData xmp;
        // A packet that does not parse gives nothing; the EXIF still counts.
        if (Exiv2::XmpParser::decode(xmp, blocks.xmp) == 0)
            image->setXmpData(xmp);
    }
    if (!metadata.taken)
        metadata.taken = DateOf(*image);
    if (metadata.title.empty())
        metadata.title = TitleOf(*image);
}

}  // namespace

PhotoMetadata module::ReadPhotoMetadata(std::span<const uint8_t> bytes)
{
    PhotoMetadata metadata;
    if (bytes.empty())
        return metadata;
    try {
        SetUpLibrary();
        const size_t size = std::min(bytes.size(), kMetadataReadLimit);
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(size));
        if (!image.get())
            return metadata;
        try {
            image->readMetadata();
        } catch (const std::exception&) {
            // A file cut at the read limit, or damaged further on: what was read before
            // the fault still counts.
        }
        metadata.taken = DateOf(*image);
        metadata.title = TitleOf(*image);
    } catch (const std::exception&) {
        // Not a format with metadata, or unreadable: no caption from it.
    }
    if (!metadata.taken || metadata.title.empty()) {
        try {
            ReadHeifMetadata(bytes.first(std::min(bytes.size(), kMetadataReadLimit)), metadata);
        } catch (const std::exception&) {
        }
    }
    return metadata;
}

}  // namespace imaging
