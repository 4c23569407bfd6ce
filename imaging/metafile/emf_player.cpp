// Enhanced metafiles (.emf): the header's frame (in hundredths of a millimetre) gives the
// picture's size at 96 pixels per inch; the records draw on a reference device whose
// resolution the header gives, and that device's view of the frame is mapped onto the
// whole picture.
//
// Records are a 32-bit type and a 32-bit size in bytes (a multiple of four, at least
// eight). A record we do not know is skipped by its size; a size that does not fit the
// file, or fields reaching past the record, end the picture with an error. EMF+ records
// ride in comments and are skipped: files that carry them also carry the plain drawing.
#include <algorithm>
#include <bit>
#include <cstring>

#include "imaging/byte_reader.h"
#include "imaging/metafile/device.h"
#include "imaging/metafile/players.h"

namespace imaging::metafile {

namespace {

constexpr const char* kFormat = "EMF";

// One record's bytes, read by byte offset from the record's start (where its type is);
// reading past the record fails.
class Fields {
public:
    explicit Fields(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    size_t Size() const { return m_bytes.size(); }
    // Reads four bytes as a little-endian unsigned value. For example, bytes 10 00 00 00 give 16.
    // Need throws first if the four bytes would pass the record's end.
    uint32_t U(size_t at) const
    {
        Need(at, 4);
        return static_cast<uint32_t>(m_bytes[at]) | static_cast<uint32_t>(m_bytes[at + 1]) << 8 |
               static_cast<uint32_t>(m_bytes[at + 2]) << 16 | static_cast<uint32_t>(m_bytes[at + 3]) << 24;
    }
    // The same four bytes read as two's complement, so FF FF FF FF gives -1.
    int32_t S(size_t at) const { return static_cast<int32_t>(U(at)); }
    int16_t S16(size_t at) const
    {
        Need(at, 2);
        return static_cast<int16_t>(m_bytes[at] | m_bytes[at + 1] << 8);
    }
    // Most coordinates are signed 32-bit integers, widened to double here for the device.
    double D(size_t at) const { return S(at); }
    // Reinterprets the 32-bit pattern as an IEEE float rather than converting it, as XFORM fields
    // need.
    float F(size_t at) const { return std::bit_cast<float>(U(at)); }
    // A point is x at the offset and y four bytes later.
    PointD XY(size_t at) const { return {D(at), D(at + 4)}; }
    // A checked view into the record. Several handlers call it only for the check, so that a
    // length field larger than the record fails before parsing starts.
    std::span<const uint8_t> Bytes(size_t at, size_t n) const
    {
        Need(at, n);
        return m_bytes.subspan(at, n);
    }
    // count points of 32-bit (or 16-bit) x, y from at.
    std::vector<PointD> Points(size_t at, size_t count, bool small) const
    {
        const size_t size = small ? 4 : 8;
        // Bounds count by the number of points the whole record could hold, rounded up. With 20
        // bytes and 8-byte points that is at most 3. This runs before the multiplication below, so
        // count * size cannot overflow and the vector allocation stays bounded.
        if (count > (m_bytes.size() + size - 1) / size)
            Truncated();
        Need(at, count * size);
        std::vector<PointD> points(count);
        for (size_t k = 0; k < count; ++k)
            points[k] = small ? PointD{double(S16(at + 4 * k)), double(S16(at + 4 * k + 2))} : XY(at + 8 * k);
        return points;
    }

private:
    void Need(size_t at, size_t n) const
    {
        // Written to avoid computing at + n, which could wrap. With 16 bytes, at 12 and n 8, the
        // check is 8 > 4, so it fails.
        if (at > m_bytes.size() || n > m_bytes.size() - at)
            Truncated();
    }
    // Marked noreturn so readers can use its result path without a value after calling it.
    [[noreturn]] static void Truncated() { Fail("Invalid EMF record: fields reach past its end"); }
    std::span<const uint8_t> m_bytes;
};

// Six consecutive 32-bit floats from at, passed in the order Affine's constructor takes them.
Affine ReadXform(const Fields& f, size_t at)
{
    return Affine{f.F(at), f.F(at + 4), f.F(at + 8), f.F(at + 12), f.F(at + 16), f.F(at + 20)};
}

// The bitmap a record carries: its header (and palette) at offBmi, its bits at offBits,
// joined into one DIB.
struct Dib {
    // The bitmap header and palette, followed directly by the bits.
    std::vector<uint8_t> bytes;
    // Where the bits start within bytes, which equals the header's length.
    size_t pixelOffset = 0;
};
// offBmiField points at four 32-bit fields: header offset, header size, bits offset and bits size.
// Both offsets count from the record's start. Example: offBmi 100, cbBmi 40, offBits 140, cbBits
// 64 joins into 104 bytes with pixelOffset 40.
std::optional<Dib> ReadDib(const Fields& f, size_t offBmiField)
{
    const uint32_t offBmi = f.U(offBmiField), cbBmi = f.U(offBmiField + 4);
    const uint32_t offBits = f.U(offBmiField + 8), cbBits = f.U(offBmiField + 12);
    // A zero-size header means the record carries no bitmap. Callers choose what to draw instead.
    if (cbBmi == 0)
        return std::nullopt;
    // Both ranges are checked against the record, so a bitmap reaching past it throws instead of
    // being cut short.
    const std::span<const uint8_t> header = f.Bytes(offBmi, cbBmi), bits = f.Bytes(offBits, cbBits);
    Dib dib;
    dib.bytes.assign(header.begin(), header.end());
    dib.bytes.insert(dib.bytes.end(), bits.begin(), bits.end());
    dib.pixelOffset = cbBmi;
    return dib;
}

// RGNDATA: a 32-byte header (size, type, count, bytes, bounds), then count rectangles.
std::vector<TRect> ReadRegionData(const Fields& f, size_t at, size_t cb)
{
    std::vector<TRect> rects;
    // Too short for the header, so there are no rectangles. This is not an error.
    if (cb < 32)
        return rects;
    const uint32_t count = f.U(at + 8);
    // The count must fit in the bytes after the header. For example, cb 64 allows at most
    // (64-32)/16 = 2 rectangles.
    if (count > (cb - 32) / 16)
        Fail("Invalid EMF region data");
    for (uint32_t k = 0; k < count; ++k) {
        // Computed in size_t so that 16 * k cannot wrap a 32-bit value.
        const size_t r = at + 32 + 16 * size_t{k};
        rects.push_back(TRect{f.S(r), f.S(r + 4), f.S(r + 8), f.S(r + 12)});
    }
    return rects;
}

// Height, width and escapement are at 0, 4 and 8. The field at 12 is skipped, and weight is at 16.
// Four flag bytes at 20 give italic, underline, strike-out and charset; the span also covers
// 24..27, which are not used. The face name is 32 UTF-16 units at 28.
Font ReadLogFontW(const Fields& f, size_t at)
{
    Font font;
    font.Height = f.S(at);
    font.Width = f.S(at + 4);
    font.Escapement = f.S(at + 8);
    font.Weight = f.S(at + 16);
    const std::span<const uint8_t> flags = f.Bytes(at + 20, 8);
    font.Italic = flags[0] != 0;
    font.Underline = flags[1] != 0;
    font.StrikeOut = flags[2] != 0;
    font.CharSet = flags[3];
    const std::span<const uint8_t> name = f.Bytes(at + 28, 64);
    // Stops at the first zero unit, or after 32 units if none is found. Non-ASCII units become
    // '?'.
    for (size_t k = 0; k + 1 < name.size(); k += 2) {
        const char16_t c = static_cast<char16_t>(name[k] | name[k + 1] << 8);
        if (c == 0)
            break;
        font.Face.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return font;
}

// UTF-16 to code points; an unpaired surrogate becomes U+FFFD.
std::vector<char32_t> Utf16Text(std::span<const uint8_t> bytes)
{
    std::vector<char32_t> codes;
    // A trailing odd byte is ignored.
    for (size_t k = 0; k + 1 < bytes.size(); k += 2) {
        const char32_t c = bytes[k] | bytes[k + 1] << 8;
        // A high surrogate is paired only when a full following unit exists. For example, D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (c >= 0xD800 && c < 0xDC00 && k + 3 < bytes.size()) {
            const char32_t low = bytes[k + 2] | bytes[k + 3] << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                codes.push_back(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                k += 2;
                continue;
            }
        }
        // A lone high surrogate, or a low surrogate with no high one before it, becomes U+FFFD.
        codes.push_back(c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
    }
    return codes;
}

// EXTTEXTOUTA / W: bounds, graphics mode, scales, then the text's reference point, count,
// string offset, options, rectangle and the offset of the advances.
void Text(Device& dev, const Fields& f, bool wide)
{
    // The reference point is at 36. Count, string offset and options are at 44, 48 and 52; the
    // rectangle is at 56..71; the advances offset is at 72.
    const PointD at = f.XY(36);
    const uint32_t count = f.U(44), offString = f.U(48), options = f.U(52), offDx = f.U(72);
    // A count larger than the record can never fit. Rejecting it here keeps 2 * count small before
    // Bytes checks the exact range.
    if (count > f.Size())
        Fail("Invalid EMF text record");
    std::optional<std::array<PointD, 2>> rect;
    // The rectangle is read only when an option uses it; otherwise it stays empty.
    if (options & (kTextOpaque | kTextClipped))
        rect = std::array<PointD, 2>{f.XY(56), f.XY(64)};
    const std::vector<char32_t> codes =
        wide ? Utf16Text(f.Bytes(offString, 2 * size_t{count})) : AnsiText(f.Bytes(offString, count));
    std::vector<int32_t> dx;
    const bool pairs = (options & 0x2000) != 0;  // ETO_PDY: an x and a y advance per letter
    // A zero offset means the record has no advances, and dx stays empty.
    if (offDx != 0 && count > 0) {
        const size_t step = pairs ? 8 : 4;
        // Checks the whole advance array once. With pairs, only the x advance of each 8-byte pair
        // is kept: for 3 letters, offsets offDx, +8 and +16.
        f.Bytes(offDx, step * count);
        for (uint32_t k = 0; k < count; ++k)
            dx.push_back(f.S(offDx + step * k));
    }
    dev.TextOut(at, codes, options, rect, dx);
}

// EXTCREATEPEN's LOGPEN: a geometric pen has its width in logical units, a cosmetic one
// is one pixel; a null brush style makes it draw nothing.
Pen ReadExtPen(const Fields& f)
{
    // The style is at 28, width at 32, brush style at 36 and colour at 40. Only the low four style
    // bits are kept as the pen style.
    const uint32_t style = f.U(28), width = f.U(32), brushStyle = f.U(36);
    // With bit 0x10000 set, the width is used and capped at 2^30. Otherwise the width is 0.
    Pen pen{style & 0x0Fu, (style & 0x10000u) ? static_cast<int32_t>(std::min<uint32_t>(width, 1u << 30)) : 0, f.U(40)};
    // Brush style 1 turns the pen into a null pen whatever its style field says.
    if (brushStyle == 1)
        pen.Style = kPenNull;
    return pen;
}

// The style is at 12, colour at 16 and hatch at 20. Any style other than 0, 1 or 2 becomes a solid
// mid-grey brush.
Brush ReadBrush(const Fields& f)
{
    switch (f.U(12)) {
    case 0: return Brush{BrushKind::Solid, f.U(16), 0, nullptr};
    case 1: return Brush{BrushKind::Null, clBlack, 0, nullptr};
    case 2: return Brush{BrushKind::Hatched, f.U(16), f.U(20), nullptr};
    default: return Brush{BrushKind::Solid, RGB(128, 128, 128), 0, nullptr};
    }
}

// The point count is at 24 and the points start at 28. draw picks which Device method receives
// them.
void Poly(Device& d, const Fields& f, bool small, void (Device::*draw)(std::span<const PointD>))
{
    const std::vector<PointD> points = f.Points(28, f.U(24), small);
    (d.*draw)(points);
}

void PolyPoly(Device& d, const Fields& f, bool small, bool polygon)
{
    // The number of figures is at 24 and the total point count at 28. The per-figure counts start
    // at 32, and the points follow them.
    const uint32_t polys = f.U(24), total = f.U(28);
    // Bounds the loop before reading counts. Each count read is still checked by U.
    if (polys > f.Size() / 4)
        Fail("Invalid EMF poly-polygon record");
    std::vector<int32_t> counts;
    // Summed in 64 bits so that 32-bit counts cannot wrap into a matching total. For counts 3 and
    // 4 the total must be 7, and the points start at 32 + 8 = 40.
    uint64_t sum = 0;
    for (uint32_t k = 0; k < polys; ++k) {
        const uint32_t n = f.U(32 + 4 * size_t{k});
        sum += n;
        // Clamped to int32 for the device; the sum check above uses the unclamped values.
        counts.push_back(static_cast<int32_t>(std::min<uint32_t>(n, INT32_MAX)));
    }
    if (sum != total)
        Fail("Invalid EMF poly-polygon record");
    const std::vector<PointD> points = f.Points(32 + 4 * size_t{polys}, total, small);
    if (polygon)
        d.PolyPolygon(points, counts);
    else
        d.PolyPolyline(points, counts);
}

// The destination's opposite corner is dest + size. When the record has no bitmap, the rop is
// applied as a pattern fill over the same rectangle.
void Bitmap(Device& d, const Fields& f, PointD dest, PointD size, TRect source, size_t offBmiField, uint32_t rop,
            bool fromBottom)
{
    const std::optional<Dib> dib = ReadDib(f, offBmiField);
    if (!dib) {
        d.PatBlt(dest, {dest.X + size.X, dest.Y + size.Y}, rop);
        return;
    }
    d.StretchDib(dest, {dest.X + size.X, dest.Y + size.Y}, source, dib->bytes, dib->pixelOffset, rop, fromBottom);
}

TRect SourceRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Sums are taken in 64 bits and then held within half the int32 range. For example, x =
    // INT32_MAX with w = 10 gives a right edge of INT32_MAX / 2.
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    return TRect{clamp(x), clamp(y), clamp(int64_t{x} + w), clamp(int64_t{y} + h)};
}

using Handler = void (*)(Device&, const Fields&);

// Handlers are capture-free lambdas, which convert to plain function pointers so the table can be
// constexpr.
struct Record {
    uint32_t type;
    Handler play;
};

// Rectangles are stored left, top, right, bottom at byte 8.
PointD TopLeft(const Fields& f) { return f.XY(8); }
PointD BottomRight(const Fields& f) { return f.XY(16); }

// Offsets in every handler count from the record's start, where the type is. Offset 8 is the first
// field after type and size. Types not listed here are skipped by PlayEmf.
constexpr Record kRecords[] = {
    // lines and shapes
    {2, [](Device& d, const Fields& f) { Poly(d, f, false, &Device::PolyBezier); }},
    {3, [](Device& d, const Fields& f) { Poly(d, f, false, &Device::Polygon); }},
    {4, [](Device& d, const Fields& f) { Poly(d, f, false, &Device::Polyline); }},
    {5, [](Device& d, const Fields& f) { Poly(d, f, false, &Device::PolyBezierTo); }},
    {6, [](Device& d, const Fields& f) { Poly(d, f, false, &Device::PolylineTo); }},
    {7, [](Device& d, const Fields& f) { PolyPoly(d, f, false, false); }},
    {8, [](Device& d, const Fields& f) { PolyPoly(d, f, false, true); }},
    {85, [](Device& d, const Fields& f) { Poly(d, f, true, &Device::PolyBezier); }},
    {86, [](Device& d, const Fields& f) { Poly(d, f, true, &Device::Polygon); }},
    {87, [](Device& d, const Fields& f) { Poly(d, f, true, &Device::Polyline); }},
    {88, [](Device& d, const Fields& f) { Poly(d, f, true, &Device::PolyBezierTo); }},
    {89, [](Device& d, const Fields& f) { Poly(d, f, true, &Device::PolylineTo); }},
    {90, [](Device& d, const Fields& f) { PolyPoly(d, f, true, false); }},
    {91, [](Device& d, const Fields& f) { PolyPoly(d, f, true, true); }},
    {27, [](Device& d, const Fields& f) { d.MoveTo(f.XY(8)); }},
    {54, [](Device& d, const Fields& f) { d.LineTo(f.XY(8)); }},
    {15, [](Device& d, const Fields& f) { d.SetPixel(f.XY(8), f.U(16)); }},
    {42, [](Device& d, const Fields& f) { d.Ellipse(TopLeft(f), BottomRight(f)); }},
    {43, [](Device& d, const Fields& f) { d.Rectangle(TopLeft(f), BottomRight(f)); }},
    {44, [](Device& d, const Fields& f) { d.RoundRect(TopLeft(f), BottomRight(f), f.XY(24)); }},
    {45, [](Device& d, const Fields& f) { d.Arc(Device::ArcKind::Arc, TopLeft(f), BottomRight(f), f.XY(24), f.XY(32)); }},
    {46, [](Device& d, const Fields& f) { d.Arc(Device::ArcKind::Chord, TopLeft(f), BottomRight(f), f.XY(24), f.XY(32)); }},
    {47, [](Device& d, const Fields& f) { d.Arc(Device::ArcKind::Pie, TopLeft(f), BottomRight(f), f.XY(24), f.XY(32)); }},
    // mapping and state
    {9, [](Device& d, const Fields& f) { d.SetWindowExt(f.XY(8)); }},
    {10, [](Device& d, const Fields& f) { d.SetWindowOrg(f.XY(8)); }},
    {11, [](Device& d, const Fields& f) { d.SetViewportExt(f.XY(8)); }},
    {12, [](Device& d, const Fields& f) { d.SetViewportOrg(f.XY(8)); }},
    {31, [](Device& d, const Fields& f) { d.ScaleViewportExt(f.S(8), f.S(12), f.S(16), f.S(20)); }},
    {32, [](Device& d, const Fields& f) { d.ScaleWindowExt(f.S(8), f.S(12), f.S(16), f.S(20)); }},
    {17, [](Device& d, const Fields& f) { d.SetMapMode(f.S(8)); }},
    {18, [](Device& d, const Fields& f) { d.SetBkMode(f.S(8)); }},
    {19, [](Device& d, const Fields& f) { d.SetPolyFill(f.S(8)); }},
    {22, [](Device& d, const Fields& f) { d.SetTextAlign(f.U(8)); }},
    {24, [](Device& d, const Fields& f) { d.SetTextColor(f.U(8)); }},
    {25, [](Device& d, const Fields& f) { d.SetBkColor(f.U(8)); }},
    {57, [](Device& d, const Fields& f) { d.SetArcDirection(f.S(8)); }},
    {33, [](Device& d, const Fields&) { d.SaveDc(); }},
    {34, [](Device& d, const Fields& f) { d.RestoreDc(f.S(8)); }},
    {35, [](Device& d, const Fields& f) { d.SetWorldTransform(ReadXform(f, 8)); }},
    {36, [](Device& d, const Fields& f) { d.ModifyWorldTransform(ReadXform(f, 8), f.U(32)); }},
    // objects
    {37,
     [](Device& d, const Fields& f) {
         const uint32_t index = f.U(8);
         // The high bit selects a stock object, and the remaining bits give its number. Otherwise
         // the value is an index into the object table.
         if (index & 0x80000000u)
             d.SelectStockObject(index & 0x7FFFFFFFu);
         else
             d.SelectObject(index);
     }},
    {40, [](Device& d, const Fields& f) { d.DeleteObject(f.U(8)); }},
    {38, [](Device& d, const Fields& f) { d.SetObject(f.U(8), Pen{f.U(12) & 0x0Fu, f.S(16), f.U(24)}); }},
    {95, [](Device& d, const Fields& f) { d.SetObject(f.U(8), ReadExtPen(f)); }},
    {39, [](Device& d, const Fields& f) { d.SetObject(f.U(8), ReadBrush(f)); }},
    {82, [](Device& d, const Fields& f) { d.SetObject(f.U(8), ReadLogFontW(f, 12)); }},
    {48, [](Device& d, const Fields& f) { d.SelectObject(f.U(8)); }},
    {49,
     [](Device& d, const Fields& f) {
         Palette palette;
         // The 16-bit count at 14 is read signed and then reinterpreted as unsigned, so FFFF means
         // 65535 entries, not -1.
         const uint32_t count = static_cast<uint16_t>(f.S16(14));
         // Entries are 4 bytes each; the fourth byte is not used. The whole table is checked
         // before the loop.
         const std::span<const uint8_t> entries = f.Bytes(16, 4 * size_t{count});
         for (size_t k = 0; k < count; ++k)
             palette.Entries.push_back(RGB(entries[4 * k], entries[4 * k + 1], entries[4 * k + 2]));
         d.SetObject(f.U(8), std::move(palette));
     }},
    {93,
     [](Device& d, const Fields& f) {
         const std::optional<Dib> dib = ReadDib(f, 16);
         // Falls back to a solid mid-grey brush when the record has no bitmap or the device yields
         // no pattern.
         std::optional<Brush> brush = dib ? d.PatternBrush(dib->bytes, dib->pixelOffset) : std::nullopt;
         d.SetObject(f.U(8), brush ? *brush : Brush{BrushKind::Solid, RGB(128, 128, 128), 0, nullptr});
     }},
    {94,
     [](Device& d, const Fields& f) {
         const std::optional<Dib> dib = ReadDib(f, 16);
         std::optional<Brush> brush = dib ? d.PatternBrush(dib->bytes, dib->pixelOffset) : std::nullopt;
         d.SetObject(f.U(8), brush ? *brush : Brush{BrushKind::Solid, RGB(128, 128, 128), 0, nullptr});
     }},
    // clipping and regions
    {29, [](Device& d, const Fields& f) { d.ExcludeClipRect(TopLeft(f), BottomRight(f)); }},
    {30, [](Device& d, const Fields& f) { d.IntersectClipRect(TopLeft(f), BottomRight(f)); }},
    {26, [](Device& d, const Fields& f) { d.OffsetClip(f.XY(8)); }},
    {75,
     [](Device& d, const Fields& f) {
         const uint32_t cb = f.U(8), mode = f.U(12);
         // Modes outside 1..5 make the record do nothing.
         if (mode < 1 || mode > 5)
             return;
         // A zero-length region passes no rectangles at all, which is distinct from an empty list.
         if (cb == 0) {
             d.SelectClipRects(std::nullopt, static_cast<ClipMode>(mode));
             return;
         }
         // Checks that the region bytes fit in the record before parsing them.
         f.Bytes(16, cb);
         d.SelectClipRects(ReadRegionData(f, 16, cb), static_cast<ClipMode>(mode));
     }},
    {71,
     [](Device& d, const Fields& f) {
         const uint32_t cb = f.U(24);
         const Object* brush = d.GetObject(f.U(28));
         // The range check runs even when the index names no brush, so a short record still fails.
         f.Bytes(32, cb);
         // Fills only when the table entry at the index is a brush; any other object, or an empty
         // slot, draws nothing.
         if (brush && std::holds_alternative<Brush>(*brush))
             d.FillRects(ReadRegionData(f, 32, cb), std::get<Brush>(*brush));
     }},
    {74,
     [](Device& d, const Fields& f) {
         const uint32_t cb = f.U(24);
         f.Bytes(28, cb);
         d.PaintRects(ReadRegionData(f, 28, cb));
     }},
    // paths
    {59, [](Device& d, const Fields&) { d.BeginPath(); }},
    {60, [](Device& d, const Fields&) { d.EndPath(); }},
    {61, [](Device& d, const Fields&) { d.CloseFigure(); }},
    {62, [](Device& d, const Fields&) { d.FillPath(); }},
    {63, [](Device& d, const Fields&) { d.StrokeAndFillPath(); }},
    {64, [](Device& d, const Fields&) { d.StrokePath(); }},
    {67,
     [](Device& d, const Fields& f) {
         const uint32_t mode = f.U(8);
         // Same mode range as the clip region record; other modes are ignored.
         if (mode >= 1 && mode <= 5)
             d.SelectClipPath(static_cast<ClipMode>(mode));
     }},
    {68, [](Device& d, const Fields&) { d.AbortPath(); }},
    // text
    {83, [](Device& d, const Fields& f) { Text(d, f, false); }},
    {84, [](Device& d, const Fields& f) { Text(d, f, true); }},
    // bitmaps
    {76,
     [](Device& d, const Fields& f) {
         // This record has no separate source size. The destination's width and height at 32 and
         // 36 serve as the source's too.
         const TRect source = SourceRect(f.S(44), f.S(48), f.S(32), f.S(36));
         Bitmap(d, f, f.XY(24), f.XY(32), source, 84, f.U(40), false);
     }},
    {77,
     [](Device& d, const Fields& f) {
         // Here the source size has its own fields at 100 and 104. The rop is at 40 and the bitmap
         // fields at 84.
         const TRect source = SourceRect(f.S(44), f.S(48), f.S(100), f.S(104));
         Bitmap(d, f, f.XY(24), f.XY(32), source, 84, f.U(40), false);
     }},
    {114,
     [](Device& d, const Fields& f) {
         const TRect source = SourceRect(f.S(44), f.S(48), f.S(100), f.S(104));
         // Unlike Bitmap, a record without a bitmap draws nothing. The 32-bit field at 40 is
         // passed through as the blend value.
         const std::optional<Dib> dib = ReadDib(f, 84);
         const PointD dest = f.XY(24), size = f.XY(32);
         if (dib)
             d.AlphaBlendDib(dest, {dest.X + size.X, dest.Y + size.Y}, source, dib->bytes, dib->pixelOffset, f.U(40));
     }},
    {80,
     [](Device& d, const Fields& f) {
         const TRect source = SourceRect(f.S(32), f.S(36), f.S(40), f.S(44));
         // The destination size is read from 40, the same fields as the source size, so the bits
         // are copied without scaling. The rop is always a source copy.
         Bitmap(d, f, f.XY(24), f.XY(40), source, 48, kRopSrcCopy, true);
     }},
    {81,
     [](Device& d, const Fields& f) {
         const TRect source = SourceRect(f.S(32), f.S(36), f.S(40), f.S(44));
         // Source at 32..47, bitmap fields at 48, rop at 68 and destination size at 72.
         Bitmap(d, f, f.XY(24), f.XY(72), source, 48, f.U(68), true);
     }},
};

// Linear search that returns the first entry with the type, or null for unknown types.
const Record* FindRecord(uint32_t type)
{
    for (const Record& r : kRecords)
        if (r.type == type)
            return &r;
    return nullptr;
}

// Hundredths of a millimetre to pixels at 96 per inch, rounded to nearest, halves away from zero.
int64_t FrameToPixels(int64_t hundredthsMm)
{
    // One inch is 2540 hundredths. 2540 gives 243840 / 2540 = 96; 100 (1 mm) gives (9600 + 1270) /
    // 2540 = 4; -2540 gives -96.
    const int64_t n = hundredthsMm * 96;
    return n >= 0 ? (n + 1270) / 2540 : -((-n + 1270) / 2540);
}

}  // namespace

Picture PlayEmf(std::span<const uint8_t> data)
{
    // Header fields are read through a view of at most the first 108 bytes, so a short file fails
    // on reads instead of reading past the data.
    const Fields header(data.first(std::min<size_t>(data.size(), 108)));
    ByteReader in(data, kFormat);
    // The first record's type must be 1.
    if (in.U32LE() != 1)
        Fail("Invalid EMF header");
    const uint32_t headerSize = in.U32LE();
    // The length check comes before memcmp, so fewer than 88 bytes never reach the signature read
    // at 40.
    if (headerSize < 88 || headerSize % 4 != 0 || data.size() < 88 || std::memcmp(data.data() + 40, " EMF", 4) != 0)
        Fail("Invalid EMF header");
    // A header record longer than the file ends with the reader's truncation error.
    if (headerSize > data.size())
        in.Truncated();
    // Held in 64 bits so that differences of 32-bit edges, and their later multiplication by 96,
    // cannot overflow.
    const int64_t frameLeft = header.S(24), frameTop = header.S(28), frameRight = header.S(32), frameBottom = header.S(36);
    // The file length the header claims. Records are read only up to it, and any trailing bytes
    // are ignored.
    const uint32_t bytes = header.U(48);
    // Only the low 16 bits of the field at 56 size the object table.
    const uint16_t handles = static_cast<uint16_t>(header.U(56) & 0xFFFF);
    const int32_t deviceX = header.S(72), deviceY = header.S(76), mmX = header.S(80), mmY = header.S(84);
    // These are divisors below, so zero or negative values are rejected.
    if (deviceX <= 0 || deviceY <= 0 || mmX <= 0 || mmY <= 0)
        Fail("Invalid EMF header (reference device)");
    const int64_t width = FrameToPixels(frameRight - frameLeft), height = FrameToPixels(frameBottom - frameTop);
    CheckPictureSize(kFormat, width, height);
    if (bytes > data.size())
        in.Truncated();
    if (bytes < headerSize)
        Fail("Invalid EMF header (file size)");

    // The reference device's pixels per millimetre; the frame in those pixels goes onto
    // the whole picture.
    const PointD perMm{double(deviceX) / mmX, double(deviceY) / mmY};
    // The frame's origin in reference-device pixels. For example, 1024 pixels over 320 mm is 3.2
    // per millimetre, so a left edge of 1000 (10 mm) is 32.
    const double left = frameLeft / 100.0 * perMm.X, top = frameTop / 100.0 * perMm.Y;
    const double frameW = (frameRight - frameLeft) / 100.0 * perMm.X, frameH = (frameBottom - frameTop) / 100.0 * perMm.Y;
    Device dev(kFormat, width, height, perMm);
    Affine output;
    // Scales the frame to the picture. A frame 10000 wide at 3.2 per millimetre is 320 reference
    // pixels; the picture is FrameToPixels(10000) = 378, so M11 = 378 / 320.
    output.M11 = dev.Width() / frameW;
    output.M22 = dev.Height() / frameH;
    // Moves the frame's top-left corner to the picture's origin.
    output.Dx = -left * output.M11;
    output.Dy = -top * output.M22;
    // The table is sized before any record creates or selects objects.
    dev.SetObjectTableSize(handles);
    dev.SetOutput(output);

    // Reading starts after the header record and stops at the declared length.
    ByteReader records(data.first(bytes), kFormat);
    records.Seek(headerSize);
    while (!records.AtEnd()) {
        const size_t start = records.Position();
        const uint32_t type = records.U32LE(), size = records.U32LE();
        // Sizes are checked before use: at least the 8 bytes of type and size, in whole 32-bit
        // words.
        if (size < 8 || size % 4 != 0)
            Fail("Invalid EMF record size (" + std::to_string(size) + " bytes)");
        // The 8 bytes are already read, and size is at least 8, so size - 8 cannot underflow.
        if (size - 8 > records.Remaining())
            records.Truncated();
        // The position moves to the next record before the handler runs, so it does not depend on
        // how much the handler reads. Unknown records are skipped the same way.
        records.Seek(start + size);
        // Type 14 stops playback; any bytes after it are not read.
        if (type == 14)
            break;
        if (const Record* record = FindRecord(type))
            record->play(dev, Fields(data.subspan(start, size)));
    }
    return dev.TakePicture();
}

}  // namespace imaging::metafile
