#pragma once
// A bitmap of the core seen by Qt: a QImage over the bitmap's own bytes (24 bits, blue
// first, rows padded to 4 bytes: Format_BGR888), without a copy. The image is valid while
// the bitmap lives and keeps its size; copy() it to keep the pixels longer.
#include <QImage>

#include "graphics/bitmap.h"

namespace platform::qt {

// Painting into the image paints into the bitmap.
inline QImage WrapBitmap(Bitmap& bitmap)
{
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_BGR888);
}

// Read only.
inline QImage WrapBitmap(const Bitmap& bitmap)
{
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_BGR888);
}

}  // namespace platform::qt
