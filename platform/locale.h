#pragma once
// The user's language for what the show writes itself: a photo's date in a caption.
// Stands in for GetDateFormat with the user's default locale.
#include <string>

namespace platform {

class Locale {
public:
    virtual ~Locale() = default;
    // The day as the user's locale writes a date in full, without the weekday
    // ("14 July 2019", "July 14, 2019", "14. Juli 2019"); empty for a day that does not
    // exist.
    virtual std::string LongDate(int year, int month, int day) const = 0;
};

}  // namespace platform
