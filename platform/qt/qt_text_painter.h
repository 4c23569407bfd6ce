#pragma once
// Text drawn with QPainter into the core's 24-bit bitmaps (wrapped as QImage, no copy).
// Point sizes are taken at 96 pixels per inch, as a screen canvas measures them.
// GUI thread only; needs a QGuiApplication.
#include "platform/text_painter.h"

namespace platform::qt {

class QtTextPainter final : public TextPainter {
public:
    TextExtent Measure(const Font& font, const std::string& text) override;
    void Draw(Bitmap& target, int32_t x, int32_t y, const Font& font, const std::string& text) override;
};

}  // namespace platform::qt
