#pragma once
// What a photo says about itself for its caption: when it was taken and its title. Read
// from the EXIF, IPTC and XMP a camera or a photo manager stored in the file (JPEG, PNG,
// TIFF, WebP, HEIF and AVIF). Metadata that is missing, damaged or implausible is simply
// absent: it never keeps a picture from showing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace imaging {

// A date and time as the camera's clock gave it, in no particular time zone.
struct PhotoDate {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const PhotoDate&, const PhotoDate&) = default;
};

struct PhotoMetadata {
    std::optional<PhotoDate> taken;
    // One line of UTF-8, blanks trimmed; empty when the photo names none.
    std::string title;
};

// At most this much of a file's start is read for its metadata: a camera's EXIF and XMP
// lie near the start, and a huge or hostile file costs no more than this.
constexpr size_t kMetadataReadLimit = 4u << 20;

// The metadata of the file; the file's first kMetadataReadLimit bytes only.
PhotoMetadata ReadPhotoMetadata(const std::string& fileName);
// The same from a file's first bytes.
PhotoMetadata ReadPhotoMetadata(std::span<const uint8_t> bytes);

// "YYYY:MM:DD HH:MM:SS" (EXIF) or "YYYY-MM-DDTHH:MM:SS..." (XMP; the time may be cut
// short or absent); none for anything else, a zeroed date or a date out of range.
std::optional<PhotoDate> ParsePhotoDate(const std::string& text);

}  // namespace imaging
