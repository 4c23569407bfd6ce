#pragma once
// Letters for metafile text, rasterised by FreeType from the DejaVu faces Debian installs
// (fonts-dejavu-core), one bit a pixel like the platform's unsmoothed text. A face name
// chooses the serif, monospaced or sans family; a weight of 600 or more the bold face;
// italic letters are slanted. Belongs to one Device, so it is used on one thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/rect.h"
#include "imaging/metafile/font.h"

namespace imaging::metafile {

class TextEngine {
public:
    TextEngine();
    ~TextEngine();

    // Chooses the face for font with an em of emPixels, its baseline turned angle radians
    // counter-clockwise. False when no face can be loaded (the text is then left out).
    bool Select(const Font& font, double emPixels, double angle);
    // The em a font height asks for: a negative height is the em itself, a positive one
    // the cell (ascent plus descent).
    double EmForHeight(const Font& font, double heightPixels);
    int32_t Ascent() const { return m_ascent; }
    int32_t Descent() const { return m_descent; }
    // Advance of code along the baseline, in pixels (26.6 fixed point).
    int64_t Advance(char32_t code);
    // Calls ink(x, y) for every pixel of code's letter, with the letter's origin at (x, y)
    // on the baseline (picture pixels in 26.6 fixed point), that lies inside within. A
    // letter wholly outside within is not rasterised. Returns the number of pixels of the
    // letter's bitmap that were looked at, the work done.
    int64_t Draw(char32_t code, int64_t x, int64_t y, const TRect& within,
                 const std::function<void(int32_t, int32_t)>& ink);

private:
    struct Faces;
    std::unique_ptr<Faces> m_faces;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
};

}  // namespace imaging::metafile
