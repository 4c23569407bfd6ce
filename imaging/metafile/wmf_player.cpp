// Windows metafiles (.wmf) with the placeable header: its bounding box in units per inch
// gives the picture's size at 96 pixels per inch, and the records are played into it with
// the window set to that box and the viewport to the whole picture. Records that set the
// viewport are left out, so the drawing always fills its picture; of the mapping modes only
// the isotropic one is taken from the records (the others would leave the box), and the
// window records then say which part of the logical plane is shown.
//
// Records are 16-bit words: a 32-bit size in words, a function number, the parameters
// (coordinates usually y before x). A record we do not know is skipped by its size; a size
// that does not fit the file, or parameters shorter than the function reads, end the
// picture with an error.
#include <algorithm>
#include <cstring>

#include "graphics/muldiv.h"
#include "imaging/byte_reader.h"
#include "imaging/metafile/device.h"
#include "imaging/metafile/players.h"

namespace imaging::metafile {

namespace {

constexpr const char* kFormat = "WMF";

// The parameters of one record, read as words by index; reading past them fails.
class Params {
public:
    explicit Params(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    size_t Words() const { return m_bytes.size() / 2; }
    int16_t S(size_t i) const { return static_cast<int16_t>(U(i)); }
    uint16_t U(size_t i) const
    {
        Need(2 * i + 2);
        return static_cast<uint16_t>(m_bytes[2 * i] | m_bytes[2 * i + 1] << 8);
    }
    uint32_t U32(size_t i) const { return U(i) | static_cast<uint32_t>(U(i + 1)) << 16; }
    double D(size_t i) const { return S(i); }
    // (x, y) stored x first at word i.
    PointD XY(size_t i) const { return {D(i), D(i + 1)}; }
    // (x, y) stored y first at word i, as most records store them.
    PointD YX(size_t i) const { return {D(i + 1), D(i)}; }
    std::span<const uint8_t> From(size_t byte) const
    {
        Need(byte);
        return m_bytes.subspan(byte);
    }
    std::span<const uint8_t> Bytes(size_t byte, size_t n) const
    {
        Need(byte);
        if (n > m_bytes.size() - byte)
            Truncated();
        return m_bytes.subspan(byte, n);
    }
    // Points stored x, y from word i.
    std::vector<PointD> Points(size_t i, size_t count) const
    {
        Need(2 * i + 4 * count);
        std::vector<PointD> points(count);
        for (size_t k = 0; k < count; ++k)
            points[k] = XY(i + 2 * k);
        return points;
    }

private:
    void Need(size_t bytes) const
    {
        if (bytes > m_bytes.size())
            Truncated();
    }
    [[noreturn]] static void Truncated() { Fail("Invalid WMF record: parameters too short"); }
    std::span<const uint8_t> m_bytes;
};

// Windows-1252 for the 8-bit strings of text records; its 0x80..0x9F differ from Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

}  // namespace

std::vector<char32_t> AnsiText(std::span<const uint8_t> bytes)
{
    std::vector<char32_t> codes;
    codes.reserve(bytes.size());
    for (const uint8_t b : bytes)
        codes.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
    return codes;
}

namespace {

Font ReadLogFont16(const Params& p)
{
    Font f;
    f.Height = p.S(0);
    f.Width = p.S(1);
    f.Escapement = p.S(2);
    f.Weight = p.S(4);
    const std::span<const uint8_t> flags = p.Bytes(10, 8);
    f.Italic = flags[0] != 0;
    f.Underline = flags[1] != 0;
    f.StrikeOut = flags[2] != 0;
    f.CharSet = flags[3];
    const std::span<const uint8_t> name = p.From(18).first(std::min<size_t>(32, p.From(18).size()));
    f.Face.assign(name.begin(), std::find(name.begin(), name.end(), 0));
    return f;
}

// CreateRegion: a header, then scans of (count, top, bottom, count / 2 pairs of left and
// right, count), in logical units.
RegionObject ReadRegion(const Params& p, Device& dev)
{
    RegionObject region;
    const size_t scans = p.U(5);
    size_t at = 11;
    for (size_t s = 0; s < scans; ++s) {
        const size_t count = p.U(at);
        const double top = p.D(at + 1), bottom = p.D(at + 2);
        for (size_t k = 0; k + 1 < count; k += 2) {
            const PointD a = dev.ToPicture({p.D(at + 3 + k), top}), b = dev.ToPicture({p.D(at + 4 + k), bottom});
            auto px = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e8, 1e8)); };
            region.Rects.push_back(TRect{px(std::min(a.X, b.X)), px(std::min(a.Y, b.Y)), px(std::max(a.X, b.X)),
                                         px(std::max(a.Y, b.Y))});
        }
        at += 3 + count + 1;
    }
    return region;
}

Pen ReadPen(const Params& p) { return Pen{p.U(0) & 0x0Fu, p.S(1), p.U32(3)}; }

// LOGBRUSH16: style, colour, hatch. Pattern brushes of old device-dependent bitmaps are
// kept as a grey so that the object's slot is taken.
Brush ReadBrush(const Params& p)
{
    switch (p.U(0)) {
    case 0: return Brush{BrushKind::Solid, p.U32(1), 0, nullptr};
    case 2: return Brush{BrushKind::Hatched, p.U32(1), p.U(3), nullptr};
    case 1: return Brush{BrushKind::Null, clBlack, 0, nullptr};
    default: return Brush{BrushKind::Solid, RGB(128, 128, 128), 0, nullptr};
    }
}

Palette ReadPalette(const Params& p)
{
    Palette palette;
    const size_t count = p.U(1);
    const std::span<const uint8_t> entries = p.Bytes(4, 4 * count);
    for (size_t k = 0; k < count; ++k)
        palette.Entries.push_back(RGB(entries[4 * k], entries[4 * k + 1], entries[4 * k + 2]));
    return palette;
}

void Text(Device& dev, PointD at, uint32_t options, std::optional<std::array<PointD, 2>> rect,
          std::span<const uint8_t> string, const Params& p, size_t dxWord, size_t count)
{
    std::vector<int32_t> dx;
    if (p.Words() >= dxWord + count)
        for (size_t k = 0; k < count; ++k)
            dx.push_back(p.S(dxWord + k));
    const std::vector<char32_t> codes = AnsiText(string);
    dev.TextOut(at, codes, options, rect, dx);
}

using Handler = void (*)(Device&, const Params&);

struct Record {
    uint16_t function;
    Handler play;
};

// Rectangles are stored bottom, right, top, left from word i.
PointD TopLeft(const Params& p, size_t i) { return {p.D(i + 3), p.D(i + 2)}; }
PointD BottomRight(const Params& p, size_t i) { return {p.D(i + 1), p.D(i)}; }

std::vector<PointD> CountedPoints(const Params& p) { return p.Points(1, p.U(0)); }

constexpr Record kRecords[] = {
    // state
    {0x0103, [](Device& d, const Params& p) { d.SetMapMode(p.S(0) == kMapIsotropic ? kMapIsotropic : kMapAnisotropic); }},
    {0x0102, [](Device& d, const Params& p) { d.SetBkMode(p.S(0)); }},
    {0x0201, [](Device& d, const Params& p) { d.SetBkColor(p.U32(0)); }},
    {0x0209, [](Device& d, const Params& p) { d.SetTextColor(p.U32(0)); }},
    {0x012E, [](Device& d, const Params& p) { d.SetTextAlign(p.U(0)); }},
    {0x0106, [](Device& d, const Params& p) { d.SetPolyFill(p.S(0)); }},
    {0x020B, [](Device& d, const Params& p) { d.SetWindowOrg(p.YX(0)); }},
    {0x020C, [](Device& d, const Params& p) { d.SetWindowExt(p.YX(0)); }},
    {0x020F, [](Device& d, const Params& p) { d.OffsetWindowOrg(p.YX(0)); }},
    {0x0410, [](Device& d, const Params& p) { d.ScaleWindowExt(p.S(3), p.S(2), p.S(1), p.S(0)); }},
    {0x001E, [](Device& d, const Params&) { d.SaveDc(); }},
    {0x0127, [](Device& d, const Params& p) { d.RestoreDc(p.S(0)); }},
    // objects
    {0x02FA, [](Device& d, const Params& p) { d.AddObject(ReadPen(p)); }},
    {0x02FC, [](Device& d, const Params& p) { d.AddObject(ReadBrush(p)); }},
    {0x02FB, [](Device& d, const Params& p) { d.AddObject(ReadLogFont16(p)); }},
    {0x00F7, [](Device& d, const Params& p) { d.AddObject(ReadPalette(p)); }},
    {0x0142,
     [](Device& d, const Params& p) {
         std::optional<Brush> brush = p.U(0) == 5 ? d.PatternBrush(p.From(4), 0) : std::nullopt;
         d.AddObject(brush ? *brush : Brush{BrushKind::Solid, RGB(128, 128, 128), 0, nullptr});
     }},
    {0x01F9, [](Device& d, const Params&) { d.AddObject(Brush{BrushKind::Solid, RGB(128, 128, 128), 0, nullptr}); }},
    {0x06FF, [](Device& d, const Params& p) { d.AddObject(ReadRegion(p, d)); }},
    {0x012D, [](Device& d, const Params& p) { d.SelectObject(p.U(0)); }},
    {0x0234, [](Device& d, const Params& p) { d.SelectObject(p.U(0)); }},
    {0x01F0, [](Device& d, const Params& p) { d.DeleteObject(p.U(0)); }},
    // clipping and regions
    {0x0416, [](Device& d, const Params& p) { d.IntersectClipRect(TopLeft(p, 0), BottomRight(p, 0)); }},
    {0x0415, [](Device& d, const Params& p) { d.ExcludeClipRect(TopLeft(p, 0), BottomRight(p, 0)); }},
    {0x0220, [](Device& d, const Params& p) { d.OffsetClip(p.YX(0)); }},
    {0x012C, [](Device& d, const Params& p) { d.SelectObject(p.U(0)); }},
    {0x0228,
     [](Device& d, const Params& p) {
         const Object* region = d.GetObject(p.U(0));
         const Object* brush = d.GetObject(p.U(1));
         if (region && brush && std::holds_alternative<RegionObject>(*region) && std::holds_alternative<Brush>(*brush))
             d.FillRects(std::get<RegionObject>(*region).Rects, std::get<Brush>(*brush));
     }},
    {0x012B,
     [](Device& d, const Params& p) {
         const Object* region = d.GetObject(p.U(0));
         if (region && std::holds_alternative<RegionObject>(*region))
             d.PaintRects(std::get<RegionObject>(*region).Rects);
     }},
    // lines and shapes
    {0x0214, [](Device& d, const Params& p) { d.MoveTo(p.YX(0)); }},
    {0x0213, [](Device& d, const Params& p) { d.LineTo(p.YX(0)); }},
    {0x0325, [](Device& d, const Params& p) { d.Polyline(CountedPoints(p)); }},
    {0x0324, [](Device& d, const Params& p) { d.Polygon(CountedPoints(p)); }},
    {0x0538,
     [](Device& d, const Params& p) {
         const size_t polygons = p.U(0);
         std::vector<int32_t> counts;
         size_t total = 0;
         for (size_t k = 0; k < polygons; ++k)
             total += counts.emplace_back(p.U(1 + k));
         d.PolyPolygon(p.Points(1 + polygons, total), counts);
     }},
    {0x041B, [](Device& d, const Params& p) { d.Rectangle(TopLeft(p, 0), BottomRight(p, 0)); }},
    {0x061C, [](Device& d, const Params& p) { d.RoundRect(TopLeft(p, 2), BottomRight(p, 2), p.YX(0)); }},
    {0x0418, [](Device& d, const Params& p) { d.Ellipse(TopLeft(p, 0), BottomRight(p, 0)); }},
    {0x0817, [](Device& d, const Params& p) { d.Arc(Device::ArcKind::Arc, TopLeft(p, 4), BottomRight(p, 4), p.YX(2), p.YX(0)); }},
    {0x0830, [](Device& d, const Params& p) { d.Arc(Device::ArcKind::Chord, TopLeft(p, 4), BottomRight(p, 4), p.YX(2), p.YX(0)); }},
    {0x081A, [](Device& d, const Params& p) { d.Arc(Device::ArcKind::Pie, TopLeft(p, 4), BottomRight(p, 4), p.YX(2), p.YX(0)); }},
    {0x041F, [](Device& d, const Params& p) { d.SetPixel(p.YX(2), p.U32(0)); }},
    // text
    {0x0521,
     [](Device& d, const Params& p) {
         const size_t count = p.U(0), words = (count + 1) / 2;
         Text(d, p.YX(1 + words), 0, std::nullopt, p.Bytes(2, count), p, SIZE_MAX / 4, 0);
     }},
    {0x0A32,
     [](Device& d, const Params& p) {
         const size_t count = p.U(2);
         const uint32_t options = p.U(3);
         std::optional<std::array<PointD, 2>> rect;
         size_t at = 4;
         if (options & (kTextOpaque | kTextClipped)) {
             rect = std::array<PointD, 2>{p.XY(4), p.XY(6)};
             at = 8;
         }
         Text(d, p.YX(0), options, rect, p.Bytes(2 * at, count), p, at + (count + 1) / 2, count);
     }},
    // bitmaps
    {0x061D, [](Device& d, const Params& p) {
         d.PatBlt(p.YX(4), {p.D(5) + p.D(3), p.D(4) + p.D(2)}, p.U32(0));
     }},
    {0x0940,
     [](Device& d, const Params& p) {
         const PointD dest = p.YX(6);
         const PointD size{p.D(5), p.D(4)};
         if (p.Words() == 9) {  // no bitmap: a pattern fill
             d.PatBlt(p.YX(7), {p.D(8) + p.D(6), p.D(7) + p.D(5)}, p.U32(0));
             return;
         }
         const TRect source{p.S(3), p.S(2), p.S(3) + p.S(5), p.S(2) + p.S(4)};
         d.StretchDib(dest, {dest.X + size.X, dest.Y + size.Y}, source, p.From(16), 0, p.U32(0), false);
     }},
    {0x0B41,
     [](Device& d, const Params& p) {
         if (p.Words() == 11) {  // no bitmap: a pattern fill
             d.PatBlt(p.YX(9), {p.D(10) + p.D(8), p.D(9) + p.D(7)}, p.U32(0));
             return;
         }
         const PointD dest = p.YX(8);
         const TRect source{p.S(5), p.S(4), p.S(5) + p.S(3), p.S(4) + p.S(2)};
         d.StretchDib(dest, {dest.X + p.D(7), dest.Y + p.D(6)}, source, p.From(20), 0, p.U32(0), false);
     }},
    {0x0F43,
     [](Device& d, const Params& p) {
         const PointD dest = p.YX(9);
         const TRect source{p.S(6), p.S(5), p.S(6) + p.S(4), p.S(5) + p.S(3)};
         d.StretchDib(dest, {dest.X + p.D(8), dest.Y + p.D(7)}, source, p.From(22), 0, p.U32(0), true);
     }},
    {0x0D33,
     [](Device& d, const Params& p) {
         const PointD dest = p.YX(7);
         const TRect source{p.S(4), p.S(3), p.S(4) + p.S(6), p.S(3) + p.S(5)};
         d.StretchDib(dest, {dest.X + p.D(6), dest.Y + p.D(5)}, source, p.From(18), 0, kRopSrcCopy, true);
     }},
};

const Record* FindRecord(uint16_t function)
{
    for (const Record& r : kRecords)
        if (r.function == function)
            return &r;
    return nullptr;
}

}  // namespace

Picture PlayWmf(std::span<const uint8_t> data)
{
    ByteReader in(data, kFormat);
    if (data.size() < 4 || in.U32LE() != 0x9AC6CDD7)
        Fail("WMF without a placeable header cannot be shown");
    in.Skip(2);
    const int16_t left = in.S16LE(), top = in.S16LE(), right = in.S16LE(), bottom = in.S16LE();
    const uint16_t inch = in.U16LE();
    in.Skip(6);
    if (inch == 0)
        Fail("Invalid WMF header (0 units per inch)");
    const int64_t width = MulDiv(std::abs(right - left), 96, inch), height = MulDiv(std::abs(bottom - top), 96, inch);
    CheckPictureSize(kFormat, width, height);

    const size_t start = in.Position();
    const uint16_t type = in.U16LE(), headerWords = in.U16LE();
    in.Skip(2);
    const uint32_t fileWords = in.U32LE();
    const uint16_t objects = in.U16LE();
    in.Skip(6);
    if ((type != 1 && type != 2) || headerWords != 9)
        Fail("Invalid WMF header");
    // The size the header gives (in words, from the metafile header on) must be there.
    if (uint64_t{fileWords} * 2 > data.size() - start)
        in.Truncated();
    const std::span<const uint8_t> body = data.subspan(0, start + uint64_t{fileWords} * 2);

    Device dev(kFormat, width, height, PointD{96 / 25.4, 96 / 25.4});
    dev.SetObjectTableSize(objects);
    dev.SetMapMode(kMapAnisotropic);
    dev.SetWindowOrg({double(left), double(top)});
    dev.SetWindowExt({double(right - left), double(bottom - top)});
    dev.SetViewportOrg({0, 0});
    dev.SetViewportExt({double(dev.Width()), double(dev.Height())});

    ByteReader records(body, kFormat);
    records.Seek(in.Position());
    while (!records.AtEnd()) {
        const uint32_t words = records.U32LE();
        const uint16_t function = records.U16LE();
        if (words < 3)
            Fail("Invalid WMF record size (" + std::to_string(words) + " words)");
        if (uint64_t{words} * 2 - 6 > records.Remaining())
            records.Truncated();
        const Params params(records.Bytes(size_t{words} * 2 - 6));
        if (function == 0)
            break;
        if (const Record* record = FindRecord(function))
            record->play(dev, params);
    }
    return dev.TakePicture();
}

}  // namespace imaging::metafile
