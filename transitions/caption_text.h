#pragma once
// The words of a picture's caption, from the source the settings choose: the caption list
// as ever, or what the photo says of itself (when it was taken, its title), or its file
// name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "imaging/photo_metadata.h"

// The numbers settings files store in [Caption] Source.
enum class TCaptionSource : uint8_t {
    List = 0,          // the picture's entry in [captions], else its file name (the classic rule)
    Date = 1,          // the day the photo was taken
    Title = 2,         // its title or description
    DateAndTitle = 3,  // both, the date first
    FileName = 4,      // its file name without the extension
};

// The day of a photo as the user's locale writes it.
using PhotoDateFormatter = std::function<std::string(const imaging::PhotoDate&)>;

// The day of date as the installed locale writes it (platform Locale); without one, as
// ISO 8601 does ("2019-07-14").
std::string PhotoDateText(const imaging::PhotoDate& date);

// The caption of fileName. listed is the picture's entry in [captions], if it has one: an
// author's own words for a picture stand above its metadata in every source but FileName.
// metadata is asked only for the sources that need it; a photo without the part a source
// asks for has no caption. Values beyond the table read as List.
std::string CaptionTextOf(uint8_t source, const std::optional<std::string>& listed, const std::string& fileName,
                          const std::function<imaging::PhotoMetadata()>& metadata,
                          const PhotoDateFormatter& formatDate);
