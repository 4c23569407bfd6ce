// The device context's state: mapping, objects, saved states and clipping. The drawing
// calls live in device_shapes.cpp, device_text.cpp and device_bitmap.cpp.
#include "imaging/metafile/device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "imaging/metafile/text_engine.h"

namespace imaging::metafile {

namespace {

// Picture pixels stay within this distance of the origin, so that sums and differences of
// a few of them, and their regions, never overflow 32 bits.
constexpr double kCoordinateLimit = 1 << 28;

// The work one picture may ask for, in units of about one pixel row of one shape edge (a
// polygon's edge crossing a row, a row of a region). A drawing far beyond what clip art or
// an office document needs ends with an error within a few seconds instead of a hang.
constexpr int64_t kWorkBudget = int64_t{1} << 24;

// Millimetres per logical unit of the fixed mapping modes, LOMETRIC to TWIPS.
constexpr double kUnitMm[] = {0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};

}  // namespace

Affine Affine::After(const Affine& first) const
{
    return Affine{first.M11 * M11 + first.M12 * M21,   first.M11 * M12 + first.M12 * M22,
                  first.M21 * M11 + first.M22 * M21,   first.M21 * M12 + first.M22 * M22,
                  first.Dx * M11 + first.Dy * M21 + Dx, first.Dx * M12 + first.Dy * M22 + Dy};
}

namespace {

// One side of a drawing of width x height pixels drawn within kMaxDrawnPixels.
int64_t DrawnSide(const char* format, int64_t side, int64_t width, int64_t height)
{
    CheckPictureSize(format, width, height);
    if (width * height <= Device::kMaxDrawnPixels)
        return side;
    const double scale = std::sqrt(double(Device::kMaxDrawnPixels) / (double(width) * double(height)));
    return std::max<int64_t>(1, static_cast<int64_t>(std::floor(side * scale)));
}

}  // namespace

Device::Device(const char* format, int64_t width, int64_t height, PointD devicePixelsPerMm)
    : m_format(format),
      m_fullWidth(width),
      m_fullHeight(height),
      m_picture(NewPicture(format, DrawnSide(format, width, width, height), DrawnSide(format, height, width, height))),
      m_pixelsPerMm(devicePixelsPerMm),
      m_budget(kWorkBudget)
{
    m_picture.Pixels.Fill(clWhite);
}

Device::~Device() = default;

Picture Device::TakePicture()
{
    Picture picture = std::move(m_picture);
    if (picture.Width() != m_fullWidth || picture.Height() != m_fullHeight) {
        picture.FullWidth = static_cast<int32_t>(m_fullWidth);
        picture.FullHeight = static_cast<int32_t>(m_fullHeight);
    }
    return picture;
}

void Device::Fail(const std::string& what) const { throw DecodeError(std::string(m_format) + ": " + what); }

void Device::Charge(int64_t units)
{
    m_budget -= std::max<int64_t>(units, 1);
    if (m_budget < 0)
        Fail("drawing too complex");
}

// --- mapping ---------------------------------------------------------------------------

void Device::SetMapMode(int32_t mode)
{
    if (mode < kMapText || mode > kMapAnisotropic)
        return;
    m_dc.MapMode = mode;
    if (mode >= kMapLoMetric && mode <= kMapTwips) {
        const double mm = kUnitMm[mode - kMapLoMetric];
        m_dc.WindowExt = {1, 1};
        m_dc.ViewportExt = {mm * m_pixelsPerMm.X, -mm * m_pixelsPerMm.Y};
    } else if (mode == kMapText) {
        m_dc.WindowExt = m_dc.ViewportExt = {1, 1};
    } else {
        FixIsotropic();
    }
}

void Device::SetWindowExt(PointD e)
{
    if (m_dc.MapMode < kMapIsotropic || e.X == 0 || e.Y == 0)
        return;
    m_dc.WindowExt = e;
    FixIsotropic();
}

void Device::SetViewportExt(PointD e)
{
    if (m_dc.MapMode < kMapIsotropic || e.X == 0 || e.Y == 0)
        return;
    m_dc.ViewportExt = e;
    FixIsotropic();
}

void Device::ScaleWindowExt(int32_t xNum, int32_t xDen, int32_t yNum, int32_t yDen)
{
    if (xDen != 0 && yDen != 0)
        SetWindowExt({m_dc.WindowExt.X * xNum / xDen, m_dc.WindowExt.Y * yNum / yDen});
}

void Device::ScaleViewportExt(int32_t xNum, int32_t xDen, int32_t yNum, int32_t yDen)
{
    if (xDen != 0 && yDen != 0)
        SetViewportExt({m_dc.ViewportExt.X * xNum / xDen, m_dc.ViewportExt.Y * yNum / yDen});
}

// Isotropic mapping keeps one unit the same length on both axes: the viewport extent of
// the axis that would scale more is shortened.
void Device::FixIsotropic()
{
    if (m_dc.MapMode != kMapIsotropic)
        return;
    PointD& v = m_dc.ViewportExt;
    const PointD& w = m_dc.WindowExt;
    const double sx = std::abs(v.X / w.X), sy = std::abs(v.Y / w.Y);
    if (sx > sy)
        v.X = std::copysign(sy * std::abs(w.X), v.X);
    else if (sy > sx)
        v.Y = std::copysign(sx * std::abs(w.Y), v.Y);
}

void Device::ModifyWorldTransform(const Affine& xform, uint32_t mode)
{
    switch (mode) {
    case 1: m_dc.World = Affine{}; break;
    case 2: m_dc.World = m_dc.World.After(xform); break;
    case 3: m_dc.World = xform.After(m_dc.World); break;
    case 4: m_dc.World = xform; break;
    default: break;
    }
}

PointD Device::ToPicture(PointD logical) const
{
    const PointD w = m_dc.World.Apply(logical);
    const PointD d{(w.X - m_dc.WindowOrg.X) * m_dc.ViewportExt.X / m_dc.WindowExt.X + m_dc.ViewportOrg.X,
                   (w.Y - m_dc.WindowOrg.Y) * m_dc.ViewportExt.Y / m_dc.WindowExt.Y + m_dc.ViewportOrg.Y};
    return m_output.Apply(d);
}

namespace {

int32_t ClampPixel(double v)
{
    if (!(v > -kCoordinateLimit))  // NaN too
        return v > 0 ? static_cast<int32_t>(kCoordinateLimit) : -static_cast<int32_t>(kCoordinateLimit);
    if (v > kCoordinateLimit)
        return static_cast<int32_t>(kCoordinateLimit);
    return static_cast<int32_t>(std::floor(v + 0.5));
}

}  // namespace

TPoint Device::Pixel(PointD logical) const
{
    const PointD p = ToPicture(logical);
    return TPoint{ClampPixel(p.X), ClampPixel(p.Y)};
}

std::vector<TPoint> Device::Pixels(std::span<const PointD> points) const
{
    std::vector<TPoint> out;
    out.reserve(points.size());
    for (const PointD& p : points)
        out.push_back(Pixel(p));
    return out;
}

TRect Device::Box(PointD a, PointD b) const
{
    const TPoint p = Pixel(a), q = Pixel(b);
    return TRect{std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)};
}

int32_t Device::PenPixels() const
{
    const Pen pen = SelectedPen();
    if (pen.Width <= 1 && m_dc.MapMode == kMapText && m_dc.World.M11 == 1 && m_output.M11 == 1)
        return 1;
    const PointD o = ToPicture({0, 0}), e = ToPicture({static_cast<double>(pen.Width), 0});
    const double w = std::hypot(e.X - o.X, e.Y - o.Y);
    if (!(w < 65536))  // a pen wider than any picture, NaN included
        return 65536;
    return std::max(1, static_cast<int32_t>(std::floor(w + 0.5)));
}

// --- state -------------------------------------------------------------------------------

void Device::SaveDc()
{
    if (m_saved.size() >= 4096)
        Fail("too many saved drawing states");
    Charge(1);
    m_saved.push_back(m_dc);
}

void Device::RestoreDc(int32_t which)
{
    const int64_t count = static_cast<int64_t>(m_saved.size());
    const int64_t index = which < 0 ? count + which : int64_t{which} - 1;
    if (index < 0 || index >= count)
        return;
    m_dc = std::move(m_saved[static_cast<size_t>(index)]);
    m_saved.resize(static_cast<size_t>(index));
}

// --- objects -----------------------------------------------------------------------------

void Device::SetObjectTableSize(uint32_t size)
{
    // Each slot is a few dozen bytes; the records that fill them are at least that long, so
    // a table larger than this is a hostile header, not a drawing.
    if (size > (1u << 20))
        Fail("too many objects (" + std::to_string(size) + ")");
    m_objects.assign(size, Object{});
    m_freed.clear();
    m_unused = 0;
}

// The lowest free slot, as stored files number their objects: the least freed slot still
// free, else the first free one from m_unused on. Each slot enters the heap once per
// deletion and m_unused only grows, so a creation costs a logarithm, even in a full table.
void Device::AddObject(Object object)
{
    auto isFree = [&](uint32_t index) { return std::holds_alternative<std::monostate>(m_objects[index]); };
    while (!m_freed.empty() && !isFree(m_freed.front())) {
        std::pop_heap(m_freed.begin(), m_freed.end(), std::greater<>{});
        m_freed.pop_back();
    }
    uint32_t slot;
    if (!m_freed.empty()) {
        slot = m_freed.front();
        std::pop_heap(m_freed.begin(), m_freed.end(), std::greater<>{});
        m_freed.pop_back();
    } else {
        while (m_unused < m_objects.size() && !isFree(m_unused))
            ++m_unused;
        if (m_unused == m_objects.size())
            return;  // a full table ignores it
        slot = m_unused++;
    }
    m_objects[slot] = std::move(object);
}

void Device::SetObject(uint32_t index, Object object)
{
    if (index < m_objects.size())
        m_objects[index] = std::move(object);
}

const Object* Device::GetObject(uint32_t index) const
{
    return index < m_objects.size() ? &m_objects[index] : nullptr;
}

void Device::SelectObject(uint32_t index)
{
    const Object* object = GetObject(index);
    if (!object)
        return;
    if (const auto* pen = std::get_if<Pen>(object))
        m_dc.CurrentPen = *pen;
    else if (const auto* brush = std::get_if<Brush>(object))
        m_dc.CurrentBrush = *brush;
    else if (const auto* font = std::get_if<Font>(object))
        m_dc.CurrentFont = *font;
    else if (std::holds_alternative<Palette>(*object))
        m_dc.Palette = static_cast<int32_t>(index);
    else if (const auto* region = std::get_if<RegionObject>(object))
        SelectClipRects(region->Rects, ClipMode::Copy);
}

void Device::SelectStockObject(uint32_t which)
{
    static constexpr uint8_t kBrushGrey[] = {255, 192, 128, 64, 0};
    if (which <= 4) {
        const uint8_t g = kBrushGrey[which];
        m_dc.CurrentBrush = Brush{BrushKind::Solid, RGB(g, g, g), 0, nullptr};
    } else if (which == 5) {
        m_dc.CurrentBrush = Brush{BrushKind::Null, clBlack, 0, nullptr};
    } else if (which == 6 || which == 7) {
        m_dc.CurrentPen = Pen{kPenSolid, 0, which == 6 ? clWhite : clBlack};
    } else if (which == 8) {
        m_dc.CurrentPen = Pen{kPenNull, 0, clBlack};
    } else if (which >= 10 && which <= 17 && which != 15) {
        m_dc.CurrentFont = Font{};
    } else if (which == 15) {
        m_dc.Palette = -1;
    } else if (which == 18) {
        m_dc.CurrentBrush = Brush{BrushKind::Solid, m_dc.DcBrushColor, 0, nullptr};
    } else if (which == 19) {
        m_dc.CurrentPen = Pen{kPenSolid, 0, m_dc.DcPenColor};
    }
}

void Device::DeleteObject(uint32_t index)
{
    if (index >= m_objects.size() || std::holds_alternative<std::monostate>(m_objects[index]))
        return;
    m_objects[index] = Object{};
    if (index < m_unused) {
        m_freed.push_back(index);
        std::push_heap(m_freed.begin(), m_freed.end(), std::greater<>{});
    }
}

TColor Device::ResolveColor(uint32_t colorRef) const
{
    if ((colorRef >> 24) == 1) {
        const Object* object = m_dc.Palette >= 0 ? GetObject(static_cast<uint32_t>(m_dc.Palette)) : nullptr;
        const Palette* palette = object ? std::get_if<Palette>(object) : nullptr;
        const uint32_t index = colorRef & 0xFFFF;
        return palette && index < palette->Entries.size() ? palette->Entries[index] : clBlack;
    }
    return colorRef & 0xFFFFFF;
}

const Brush& Device::SelectedBrush() const { return m_dc.CurrentBrush; }

Pen Device::SelectedPen() const
{
    Pen pen = m_dc.CurrentPen;
    pen.Color = ResolveColor(pen.Color);
    return pen;
}

// --- clipping ----------------------------------------------------------------------------

namespace {

// The boxes of region in the rows of shape: what an intersection with shape walks.
int64_t BoxesInRowsOf(const Region& region, const Region& shape)
{
    if (shape.IsEmpty())
        return 0;
    return static_cast<int64_t>(region.BoxesInRows(shape.Boxes().front().Top, shape.Boxes().back().Bottom));
}

}  // namespace

Region Device::Clipped(const Region& r)
{
    Region out = r.Intersect(Bounds());
    if (!m_dc.Clip || out.IsEmpty())
        return out;
    Charge(BoxesInRowsOf(*m_dc.Clip, out) / kBoxesWalkedPerUnit);
    return out.Intersect(*m_dc.Clip);
}

Device::ClipProbe::ClipProbe(const Device& device) : m_width(device.Width()), m_height(device.Height())
{
    if (!device.m_dc.Clip)
        return;
    m_clip.emplace(*device.m_dc.Clip);
    m_lookupUnits = std::max<int64_t>(0, static_cast<int64_t>(std::bit_width(device.m_dc.Clip->Boxes().size())) - 12);
}

bool Device::ClipProbe::Visible(int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height && (!m_clip || m_clip->Contains(x, y));
}

void Device::Combine(const Region& shape, ClipMode mode)
{
    const Region bounds = Bounds();
    const Region& current = m_dc.Clip ? *m_dc.Clip : bounds;
    // The sweep walks both operands; an intersection only the clip's rows the shape reaches.
    const int64_t walked = mode == ClipMode::Copy  ? 0
                           : mode == ClipMode::And ? BoxesInRowsOf(current, shape)
                                                   : static_cast<int64_t>(current.Boxes().size() + shape.Boxes().size());
    Charge(walked / kBoxesWalkedPerUnit);
    Region next;
    switch (mode) {
    case ClipMode::And: next = current.Intersect(shape); break;
    case ClipMode::Or: next = current.Union(shape); break;
    case ClipMode::Xor: next = current.Xor(shape); break;
    case ClipMode::Diff: next = current.Subtract(shape); break;
    case ClipMode::Copy: next = shape; break;
    }
    KeepClip(std::move(next));
}

void Device::KeepClip(Region clip)
{
    // A clip may outlive its record in any number of saved states: its boxes are charged
    // as memory kept.
    Charge(static_cast<int64_t>(clip.Boxes().size()) * kUnitsPerClipBox);
    m_dc.Clip = std::make_shared<const Region>(std::move(clip));
}

void Device::IntersectClipRect(PointD a, PointD b) { Combine(Region::FromRect(Box(a, b)), ClipMode::And); }

void Device::ExcludeClipRect(PointD a, PointD b) { Combine(Region::FromRect(Box(a, b)), ClipMode::Diff); }

void Device::OffsetClip(PointD logical)
{
    if (!m_dc.Clip)
        return;
    const PointD o = ToPicture({0, 0}), d = ToPicture(logical);
    const int32_t dx = ClampPixel(d.X - o.X), dy = ClampPixel(d.Y - o.Y);
    // A clip moved entirely off the picture clips everything away.
    if (std::abs(dx) > (1 << 27) || std::abs(dy) > (1 << 27)) {
        KeepClip(Region{});
        return;
    }
    Region moved = *m_dc.Clip;
    Charge(static_cast<int64_t>(moved.Boxes().size()) / kBoxesWalkedPerUnit);
    moved.Offset(dx, dy);
    KeepClip(moved.Intersect(Bounds()));
}

void Device::SelectClipRects(const std::optional<std::vector<TRect>>& rects, ClipMode mode)
{
    if (!rects) {
        if (mode == ClipMode::Copy)
            m_dc.Clip.reset();
        return;
    }
    std::vector<TRect> boxes;
    boxes.reserve(rects->size());
    for (const TRect& r : *rects) {
        const PointD a = DeviceToPicture({static_cast<double>(r.Left), static_cast<double>(r.Top)});
        const PointD b = DeviceToPicture({static_cast<double>(r.Right), static_cast<double>(r.Bottom)});
        const TRect box{std::min(ClampPixel(a.X), ClampPixel(b.X)), std::min(ClampPixel(a.Y), ClampPixel(b.Y)),
                        std::max(ClampPixel(a.X), ClampPixel(b.X)), std::max(ClampPixel(a.Y), ClampPixel(b.Y))};
        if (box.Left < box.Right && box.Top < box.Bottom)
            boxes.push_back(box);
    }
    Charge(static_cast<int64_t>(boxes.size()));
    Combine(Region::FromRects(boxes).Intersect(Bounds()), mode);
}

TextEngine& Device::Text()
{
    if (!m_text)
        m_text = std::make_unique<TextEngine>();
    return *m_text;
}

}  // namespace imaging::metafile
