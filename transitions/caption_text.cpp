/*
 * Builds a picture's caption from the source the settings choose: the file name without its
 * extension, the picture's caption-list entry, or the photo's own date and title joined by a
 * middle dot. CaptionTextOf picks the source, FromPhoto puts the metadata parts together, and
 * PhotoDateText is a date formatter that prefers the locale's long date and falls back to ISO
 * digits.
 */
#include "transitions/caption_text.h"

#include <cstdio>

#include "config/utils.h"
#include "platform/locale.h"
#include "platform/services.h"

namespace {

// Between the date and the title: a middle dot with a space each side.
constexpr const char* kSeparator = " \xC2\xB7 ";

std::string FromPhoto(bool date, bool title, const imaging::PhotoMetadata& m, const PhotoDateFormatter& formatDate)
{
    std::string text;
    // Without a taken date, without a formatter, or when the date is not wanted, text stays empty,
    // so a date-only source then gives no caption.
    if (date && m.taken && formatDate)
        text = formatDate(*m.taken);
    if (title && !m.title.empty())
        text += (text.empty() ? "" : kSeparator) + m.title;
    return text;
}

}  // namespace

std::string PhotoDateText(const imaging::PhotoDate& date)
{
    if (const platform::Locale* locale = platform::Services().locale) {
        std::string text = locale->LongDate(date.year, date.month, date.day);
        if (!text.empty())
            return text;
    }
    char iso[32];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
    return iso;
}

std::string CaptionTextOf(uint8_t source, const std::optional<std::string>& listed, const std::string& fileName,
                          const std::function<imaging::PhotoMetadata()>& metadata,
                          const PhotoDateFormatter& formatDate)
{
    const std::string stem = FileNameWithoutExt(fileName);
    switch (static_cast<TCaptionSource>(source)) {
    case TCaptionSource::FileName: return stem;
    case TCaptionSource::Date:
    case TCaptionSource::Title:
    case TCaptionSource::DateAndTitle: {
        if (listed)
            return *listed;
        const auto s = static_cast<TCaptionSource>(source);
        // Date asks for the date only, Title for the title only, DateAndTitle for both; metadata
        // is called only on this path, so FileName and List never read it.
        return FromPhoto(s != TCaptionSource::Title, s != TCaptionSource::Date, metadata ? metadata() : imaging::PhotoMetadata{},
                         formatDate);
    }
    case TCaptionSource::List: break;
    }
    // List, and any source value past FileName, end here.
    return listed ? *listed : stem;
}
