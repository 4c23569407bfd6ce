#pragma once
// A picture property of the show control: holds one decoded graphic (or none) and tells
// its owner about every change. Stands in for the platform's TPicture with its OnChange.
#include <functional>
#include <optional>

#include "graphics/bitmap.h"
#include "graphics/rect.h"
#include "imaging/picture.h"

class PictureHolder {
public:
    // Whether a graphic is held; an empty (0 x 0) graphic counts as none.
    bool HasGraphic() const { return m_graphic && !m_graphic->Pixels.Empty(); }
    const imaging::Picture& Graphic() const { return *m_graphic; }
    int32_t Width() const { return m_graphic ? m_graphic->Width() : 0; }
    int32_t Height() const { return m_graphic ? m_graphic->Height() : 0; }

    // Replaces the graphic (Assign); fires OnChange.
    void Assign(imaging::Picture graphic);
    void Assign(Bitmap bitmap);
    // Copies other's graphic; nullptr or an empty holder empties this one. Fires OnChange.
    void Assign(const PictureHolder* other);
    void Clear();

    std::function<void()> OnChange;

private:
    void Changed();
    std::optional<imaging::Picture> m_graphic;
};

// Draws graphic unscaled with its top-left corner at (x, y); transparent parts leave dst
// as it was, half-covered pixels are blended.
void DrawGraphic(Bitmap& dst, int32_t x, int32_t y, const imaging::Picture& graphic);
// Stretches graphic over dest (colour on colour, as the stretched copy), with its alpha.
void StretchGraphic(Bitmap& dst, const TRect& dest, const imaging::Picture& graphic);
