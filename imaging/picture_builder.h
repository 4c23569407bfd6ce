#pragma once
// A decoded picture built from the rows a decoder hands out, top to bottom as stored: kept
// whole, or fitted into the caller's box as it comes (FitBox), so that a camera photo shown
// on a screen never lies in memory at its full size. Either way it is turned upright at the
// end. A decoder gives every row; a row the fit drops costs nothing more than its decoding.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/area_scale.h"
#include "imaging/decoder.h"
#include "imaging/interleaved.h"
#include "imaging/picture.h"

namespace imaging {

// What the decoder hands out.
struct RowShape {
    int64_t width = 0;   // each row's pixels, as stored
    int64_t height = 0;  // the rows
    bool alpha = false;
    int orientation = 1;  // 1..8, applied at the end
    // The size the file stores when the rows come at a reduced scale (a JPEG's DCT
    // scaling), so that the fit is that of the full picture; 0 x 0 when they do not.
    int64_t fullWidth = 0;
    int64_t fullHeight = 0;
};

class PictureBuilder {
public:
    // Checks the size first (CheckPictureSize, naming format); nothing is allocated for a
    // size past the limit.
    PictureBuilder(const char* format, const RowShape& shape, FitBox fit = {});
    PictureBuilder(const PictureBuilder&) = delete;
    PictureBuilder& operator=(const PictureBuilder&) = delete;
    ~PictureBuilder();

    int32_t RowWidth() const { return m_width; }
    // False when the fit drops the next row: the decoder may skip its conversion and give
    // nullptr to AddRow.
    bool WantsNextRow() const;
    // The next row: RowWidth() pixels of channels bytes each (3, or 4 with the coverage
    // last), red or blue first. Rows past the last are ignored.
    void AddRow(const uint8_t* pixels, int channels, ChannelOrder order);
    // Where a decoder that writes blue-green-red rows itself may put the next one: the
    // picture's own row when it is kept whole, else a scratch row. AddRow it afterwards.
    uint8_t* BgrTarget();
    // The bitmap of an opaque picture kept whole, for a decoder that writes every row at
    // once (AddRow each row afterwards, in place); nullptr otherwise.
    Bitmap* WholeBitmap() { return m_mode == Mode::Whole && !m_alpha ? &m_picture.Pixels : nullptr; }
    // The picture, upright; FullWidth and FullHeight say the upright full size when it was
    // reduced. Rows not given stay black (and transparent).
    Picture Finish();

private:
    enum class Mode { Whole, Drop, Smooth };
    void ConvertPixels(const uint8_t* in, int channels, ChannelOrder order, uint8_t* bgr, uint8_t* alpha,
                       int32_t count, const std::vector<int32_t>* pick) const;

    Mode m_mode = Mode::Whole;
    int32_t m_width = 0, m_height = 0;
    int m_orientation = 1;
    int32_t m_fullWidth = 0, m_fullHeight = 0;  // upright
    bool m_alpha = false;
    int32_t m_next = 0;  // the next stored row
    Picture m_picture;   // Whole, Drop: stored-side up
    int32_t m_out = 0;   // Drop: the next row of m_picture
    // Drop: the stored columns and rows kept, ascending; an axis the fit does not shrink
    // keeps all and has no list.
    std::optional<std::vector<int32_t>> m_columns, m_rows;
    // Smooth: the row as converted and drawn over the background, and the shrinker.
    TColor m_background = 0;
    std::vector<uint8_t> m_scratch, m_scratchAlpha;
    std::unique_ptr<AreaShrinker> m_shrinker;
};

}  // namespace imaging
