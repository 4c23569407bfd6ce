#pragma once
// The user's locale through QLocale::system(): the desktop's language and region.
#include "platform/locale.h"

namespace platform::qt {

class QtLocale final : public Locale {
public:
    std::string LongDate(int year, int month, int day) const override;
};

}  // namespace platform::qt
