/*
 * Builds a Picture from stored rows in one of three modes, chosen once by the constructor. Whole
 * writes each row into a full-size picture. Drop copies only the stored rows and columns that the
 * upright fit keeps into a smaller picture. Smooth flattens each row over the background and feeds
 * it to an AreaShrinker. Every AddRow advances m_next, wanted or not, so WantsNextRow and Drop's
 * output row m_out stay in step, and Finish turns the result upright and records the upright full
 * size when the result differs from it.
 */
#include "imaging/picture_builder.h"

#include <algorithm>
#include <cstring>

#include "graphics/stretch.h"
#include "imaging/orientation.h"

namespace imaging {

namespace {

// The stored indices along one axis that the upright fit keeps: upright index i of the
// fitted picture takes upright source index StretchSourceIndex(i), which lies at stored
// index storedOf(source). Shrinking keeps every index at most once; sorted ascending, as
// the rows come.
template <typename StoredOf>
std::vector<int32_t> Kept(StretchAxis axis, int32_t source, int32_t fitted, StoredOf storedOf)
{
    std::vector<int32_t> kept(static_cast<size_t>(fitted));
    for (int32_t i = 0; i < fitted; ++i)
        kept[static_cast<size_t>(i)] = storedOf(StretchSourceIndex(axis, i, source, fitted, false));
    // An orientation that mirrors this axis maps ascending upright indices to descending stored
    // ones; sorting lets rows be matched in arrival order, and ApplyOrientation in Finish restores
    // the upright order.
    std::sort(kept.begin(), kept.end());
    return kept;
}

}  // namespace

PictureBuilder::PictureBuilder(const char* format, const RowShape& shape, FitBox fit)
{
    CheckPictureSize(format, shape.width, shape.height);
    // A zero full size means the rows come at full scale, so the stored size is the full size.
    const int64_t fullWidth = shape.fullWidth > 0 ? shape.fullWidth : shape.width;
    const int64_t fullHeight = shape.fullHeight > 0 ? shape.fullHeight : shape.height;
    m_width = static_cast<int32_t>(shape.width);
    m_height = static_cast<int32_t>(shape.height);
    // Any orientation outside 1..8 is treated as 1, upright.
    m_orientation = shape.orientation >= 1 && shape.orientation <= 8 ? shape.orientation : 1;
    m_alpha = shape.alpha;
    m_background = fit.background;
    // Sizes as the picture stands, and as the rows stand upright.
    const bool turned = m_orientation >= 5;
    // Capped at kMaxPicturePixels before narrowing to int32_t.
    m_fullWidth = static_cast<int32_t>(std::min<int64_t>(turned ? fullHeight : fullWidth, kMaxPicturePixels));
    m_fullHeight = static_cast<int32_t>(std::min<int64_t>(turned ? fullWidth : fullHeight, kMaxPicturePixels));
    const int32_t rowsWidth = turned ? m_height : m_width, rowsHeight = turned ? m_width : m_height;

    if (!fit.Empty()) {
        // The fit is computed from the full upright size, so rows decoded at a reduced scale fit
        // the box as the full picture would.
        const FittedSize fitted = FitInto(m_fullWidth, m_fullHeight, fit.width, fit.height);
        // Smooth applies only when the fit shrinks the width and does not enlarge the height. It
        // allocates no m_picture, only a scratch row and the shrinker, which takes stored-side
        // sizes, hence the swap when turned.
        if (fit.scaling == FitScaling::Smooth && fitted.width < rowsWidth && fitted.height <= rowsHeight) {
            m_mode = Mode::Smooth;
            m_scratch.resize(static_cast<size_t>(m_width) * 3);
            m_scratchAlpha.resize(m_alpha ? static_cast<size_t>(m_width) : 0);
            m_shrinker = std::make_unique<AreaShrinker>(m_width, m_height, turned ? fitted.height : fitted.width,
                                                        turned ? fitted.width : fitted.height);
            return;
        }
        // Drop applies when either axis shrinks. For example, stored 3000 x 4000 turned gives
        // upright rows 4000 x 3000; if the fit gives 400 x 300, across holds 400 stored row
        // indices and down 300 stored column indices, so the picture is 300 wide and 400 high
        // stored-side.
        if (fit.scaling == FitScaling::Drop && (fitted.width < rowsWidth || fitted.height < rowsHeight)) {
            m_mode = Mode::Drop;
            const int o = m_orientation;
            const int32_t w = m_width, h = m_height;
            // The stored axis an upright axis runs along: x along x unless the picture is turned.
            auto storedX = [&](int32_t ux, int32_t uy) { return StoredPoint(o, ux, uy, w, h).first; };
            auto storedY = [&](int32_t ux, int32_t uy) { return StoredPoint(o, ux, uy, w, h).second; };
            std::optional<std::vector<int32_t>> across, down;  // upright columns, rows
            if (fitted.width < rowsWidth)
                across = Kept(StretchAxis::Horizontal, rowsWidth, fitted.width,
                              [&](int32_t ux) { return turned ? storedY(ux, 0) : storedX(ux, 0); });
            if (fitted.height < rowsHeight)
                down = Kept(StretchAxis::Vertical, rowsHeight, fitted.height,
                            [&](int32_t uy) { return turned ? storedX(0, uy) : storedY(0, uy); });
            m_columns = turned ? std::move(down) : std::move(across);
            m_rows = turned ? std::move(across) : std::move(down);
            m_picture = NewPicture(format, m_columns ? m_columns->size() : m_width, m_rows ? m_rows->size() : m_height,
                                   m_alpha);
            // Sized to the narrower output row; BgrTarget widens it to a full stored row when
            // asked.
            m_scratch.resize(static_cast<size_t>(m_picture.Width()) * 3);
            return;
        }
    }
    // No fit, a fit that does not shrink, or a shrink the chosen scaling does not take: the whole
    // picture at stored size.
    m_picture = NewPicture(format, m_width, m_height, m_alpha);
}

PictureBuilder::~PictureBuilder() = default;

bool PictureBuilder::WantsNextRow() const
{
    if (m_next >= m_height)
        return false;
    if (m_mode != Mode::Drop || !m_rows)
        return true;
    // A Drop row is wanted only when it is the next kept stored row; once m_out passes the last
    // kept row, every later row is refused.
    return m_out < static_cast<int32_t>(m_rows->size()) && (*m_rows)[static_cast<size_t>(m_out)] == m_next;
}

uint8_t* PictureBuilder::BgrTarget()
{
    // Only Whole can hand out the picture's own row; Drop and Smooth need a scratch row of full
    // stored width.
    if (m_mode == Mode::Whole && m_next < m_height)
        return m_picture.Pixels.Row(m_next);
    m_scratch.resize(std::max(m_scratch.size(), static_cast<size_t>(m_width) * 3));
    return m_scratch.data();
}

void PictureBuilder::ConvertPixels(const uint8_t* in, int channels, ChannelOrder order, uint8_t* bgr,
                                   uint8_t* alpha, int32_t count, const std::vector<int32_t>* pick) const
{
    // red is red's offset in the input pixel: for an Rgb pixel {10, 20, 30}, red is 0 and the
    // output is blue 30, green 20, red 10.
    const int red = order == ChannelOrder::Rgb ? 0 : 2;
    const bool withAlpha = channels == 4 && alpha;
    for (int32_t x = 0; x < count; ++x, bgr += 3) {
        // pick maps output column x to the stored column read; without it, columns map one to one.
        const uint8_t* p = in + static_cast<size_t>(pick ? (*pick)[static_cast<size_t>(x)] : x) * channels;
        const uint8_t b = p[2 - red], g = p[1], r = p[red];
        bgr[0] = b, bgr[1] = g, bgr[2] = r;
        if (withAlpha)
            alpha[x] = p[3];
    }
}

void PictureBuilder::AddRow(const uint8_t* pixels, int channels, ChannelOrder order)
{
    if (m_next >= m_height)
        return;
    const int32_t y = m_next;
    const bool wanted = WantsNextRow();
    // Advanced before the early return so dropped and null rows still count as stored rows passed.
    ++m_next;
    if (!wanted || !pixels)
        return;
    const size_t w = static_cast<size_t>(m_picture.Width());
    switch (m_mode) {
    case Mode::Whole: {
        uint8_t* row = m_picture.Pixels.Row(y);
        uint8_t* alpha = m_alpha ? m_picture.Alpha.data() + static_cast<size_t>(y) * w : nullptr;
        // A decoder that wrote the row in place (BgrTarget) leaves nothing to copy.
        if (pixels != row || channels != 3 || order != ChannelOrder::Bgr)
            ConvertPixels(pixels, channels, order, row, alpha, m_width, nullptr);
        break;
    }
    case Mode::Drop: {
        // Wanted rows fill output rows in order, which matches because m_rows is ascending.
        const int32_t out = m_out++;
        uint8_t* alpha = m_alpha ? m_picture.Alpha.data() + static_cast<size_t>(out) * w : nullptr;
        const std::vector<int32_t>* pick = m_columns ? &*m_columns : nullptr;
        ConvertPixels(pixels, channels, order, m_picture.Pixels.Row(out), alpha, m_picture.Width(), pick);
        break;
    }
    case Mode::Smooth: {
        // Transparent parts take the background first, as they would when drawn, so that
        // the average is the average of what shows.
        const bool alpha = m_alpha && channels == 4;
        if (pixels != m_scratch.data() || channels != 3 || order != ChannelOrder::Bgr)
            ConvertPixels(pixels, channels, order, m_scratch.data(), alpha ? m_scratchAlpha.data() : nullptr,
                          m_width, nullptr);
        if (alpha)
            FlattenRow(m_scratch.data(), m_scratchAlpha.data(), m_width, m_background);
        m_shrinker->AddRow(m_scratch.data());
        break;
    }
    }
}

Picture PictureBuilder::Finish()
{
    Picture picture;
    if (m_mode == Mode::Smooth)
        picture.Pixels = m_shrinker->Take();
    else
        picture = std::move(m_picture);
    // Up to here the picture is stored-side.
    ApplyOrientation(picture, m_orientation);
    // Set only when the result differs from the upright full size, as after a fit or a
    // reduced-scale decode.
    if (picture.Width() != m_fullWidth || picture.Height() != m_fullHeight) {
        picture.FullWidth = m_fullWidth;
        picture.FullHeight = m_fullHeight;
    }
    return picture;
}

}  // namespace imaging
