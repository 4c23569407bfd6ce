#pragma once
// The drawing surface a metafile is played into: a device context's state (objects,
// mapping, colours, clipping, the current position, an open path) over a white 24-bit
// picture, and the drawing calls the records make. Stands in for the platform's HDC as
// PlayMetaFile and PlayEnhMetaFile drive it; both players share it.
//
// Coordinates reach it in logical units and go through three steps: the world transform
// (enhanced metafiles only), the mapping mode's window-to-viewport mapping, and the
// output mapping that places the metafile's device on the picture. Shapes are then
// rasterised without anti-aliasing by the regions of graphics/, so edges follow the same
// pixel rules as the rest of the show.
//
// Bad input never reaches outside a buffer: coordinates are clamped before they become
// integers, every shape is built only over the picture's rows, and the work a picture may
// ask for is bounded (a hostile file ends with a DecodeError, never a hang).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/region.h"
#include "imaging/metafile/font.h"
#include "imaging/picture.h"

namespace imaging::metafile {

class TextEngine;

struct PointD {
    double X = 0;
    double Y = 0;
};

// x' = M11 x + M21 y + Dx, y' = M12 x + M22 y + Dy (the platform's XFORM).
struct Affine {
    double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
    PointD Apply(PointD p) const { return {M11 * p.X + M21 * p.Y + Dx, M12 * p.X + M22 * p.Y + Dy}; }
    // this applied after first.
    Affine After(const Affine& first) const;
};

enum PenStyle : uint32_t { kPenSolid = 0, kPenDash, kPenDot, kPenDashDot, kPenDashDotDot, kPenNull, kPenInsideFrame };

struct Pen {
    uint32_t Style = kPenSolid;  // the low four bits of the style word
    int32_t Width = 0;           // logical units; 0 is one pixel whatever the mapping
    TColor Color = clBlack;
};

enum class BrushKind { Solid, Null, Hatched, Pattern };

struct Brush {
    BrushKind Kind = BrushKind::Solid;
    TColor Color = clWhite;
    uint32_t Hatch = 0;  // HS_HORIZONTAL .. HS_DIAGCROSS
    std::shared_ptr<const Bitmap> Pattern;
};

struct Palette {
    std::vector<TColor> Entries;
};

// A region object, in the metafile device's pixels (before the output mapping).
struct RegionObject {
    std::vector<TRect> Rects;
};

// An object of the table; monostate is an unused slot or an object we keep only so that
// the indices of the others stay right.
using Object = std::variant<std::monostate, Pen, Brush, Font, Palette, RegionObject>;

enum MapMode : int32_t {
    kMapText = 1, kMapLoMetric, kMapHiMetric, kMapLoEnglish, kMapHiEnglish, kMapTwips, kMapIsotropic, kMapAnisotropic
};
enum BkMode : int32_t { kTransparent = 1, kOpaque = 2 };
// Text alignment flags (TA_*).
enum : uint32_t { kAlignUpdateCp = 1, kAlignRight = 2, kAlignCenter = 6, kAlignBottom = 8, kAlignBaseline = 24 };
// ExtTextOut options (ETO_*).
enum : uint32_t { kTextOpaque = 2, kTextClipped = 4, kTextGlyphIndex = 0x10 };
// How a clip change combines with the current clip (RGN_*).
enum class ClipMode { And = 1, Or, Xor, Diff, Copy };

// The raster operations of bitmap copies and pattern fills that we carry out; any other
// one is drawn as a plain copy of its source (or of the brush when it has no source).
enum RasterOp : uint32_t {
    kRopSrcCopy = 0x00CC0020, kRopSrcPaint = 0x00EE0086, kRopSrcAnd = 0x008800C6, kRopSrcInvert = 0x00660046,
    kRopNotSrcCopy = 0x00330008, kRopPatCopy = 0x00F00021, kRopDstInvert = 0x00550009, kRopBlackness = 0x00000042,
    kRopWhiteness = 0x00FF0062, kRopNoOp = 0x00AA0029,
};

class Device {
public:
    // A white picture of width x height (checked against the picture limits); format names
    // the file format in errors. devicePixelsPerMm is the resolution the fixed mapping modes
    // (millimetres, inches, twips) measure against. A drawing larger than kMaxDrawnPixels
    // is drawn at the largest size within them, sides in proportion (Width() and Height()
    // say which; the picture taken tells its full size): a drawing has no more to show at
    // a larger size, and no screen shows more.
    Device(const char* format, int64_t width, int64_t height, PointD devicePixelsPerMm);
    static constexpr int64_t kMaxDrawnPixels = int64_t{1} << 25;
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    [[noreturn]] void Fail(const std::string& what) const;
    Picture TakePicture();
    int32_t Width() const { return m_picture.Width(); }
    int32_t Height() const { return m_picture.Height(); }

    // --- the mapping ---
    void SetOutput(const Affine& output) { m_output = output; }
    void SetMapMode(int32_t mode);
    void SetWindowOrg(PointD p) { m_dc.WindowOrg = p; }
    void SetWindowExt(PointD e);
    void SetViewportOrg(PointD p) { m_dc.ViewportOrg = p; }
    void SetViewportExt(PointD e);
    void OffsetWindowOrg(PointD d) { m_dc.WindowOrg = {m_dc.WindowOrg.X + d.X, m_dc.WindowOrg.Y + d.Y}; }
    void OffsetViewportOrg(PointD d) { m_dc.ViewportOrg = {m_dc.ViewportOrg.X + d.X, m_dc.ViewportOrg.Y + d.Y}; }
    void ScaleWindowExt(int32_t xNum, int32_t xDen, int32_t yNum, int32_t yDen);
    void ScaleViewportExt(int32_t xNum, int32_t xDen, int32_t yNum, int32_t yDen);
    void SetWorldTransform(const Affine& world) { m_dc.World = world; }
    // MWT_IDENTITY 1, MWT_LEFTMULTIPLY 2, MWT_RIGHTMULTIPLY 3, MWT_SET 4.
    void ModifyWorldTransform(const Affine& xform, uint32_t mode);
    // Logical to picture pixels; the metafile device's pixels to picture pixels.
    PointD ToPicture(PointD logical) const;
    PointD DeviceToPicture(PointD device) const { return m_output.Apply(device); }

    // --- state ---
    void SetBkMode(int32_t mode) { m_dc.BkMode = mode; }
    void SetBkColor(TColor c) { m_dc.BkColor = ResolveColor(c); }
    void SetTextColor(TColor c) { m_dc.TextColor = ResolveColor(c); }
    void SetTextAlign(uint32_t align) { m_dc.TextAlign = align; }
    void SetPolyFill(int32_t mode) { m_dc.Fill = mode == 2 ? PolyFill::Winding : PolyFill::Alternate; }
    void SetArcDirection(int32_t direction) { m_dc.ArcClockwise = direction == 2; }
    void SetBrushColor(TColor c) { m_dc.DcBrushColor = ResolveColor(c); }
    void SetPenColor(TColor c) { m_dc.DcPenColor = ResolveColor(c); }
    void SaveDc();
    void RestoreDc(int32_t which);  // negative: relative to the newest save; positive: absolute

    // --- objects ---
    // The table holds at most `size` objects (the header's count).
    void SetObjectTableSize(uint32_t size);
    // Puts object into the lowest free slot (a WMF creation); a full table ignores it.
    void AddObject(Object object);
    // Puts object into slot index (an EMF creation); an index outside the table is ignored.
    void SetObject(uint32_t index, Object object);
    void SelectObject(uint32_t index);
    // The platform's stock objects (WHITE_BRUSH 0 .. DC_PEN 19).
    void SelectStockObject(uint32_t which);
    void DeleteObject(uint32_t index);
    const Object* GetObject(uint32_t index) const;
    // An object's colour given as an index of the selected palette (0x01iiii) or a palette
    // RGB (0x02bbggrr) becomes plain RGB.
    TColor ResolveColor(uint32_t colorRef) const;

    // --- drawing, in logical coordinates ---
    void MoveTo(PointD p);
    void LineTo(PointD p);
    PointD CurrentPosition() const { return m_dc.Current; }
    void Polyline(std::span<const PointD> points);
    // Lines from the current position through points; the last becomes the current position.
    void PolylineTo(std::span<const PointD> points);
    void PolyPolyline(std::span<const PointD> points, std::span<const int32_t> counts);
    void Polygon(std::span<const PointD> points);
    void PolyPolygon(std::span<const PointD> points, std::span<const int32_t> counts);
    // Cubic Béziers: a start point and three points per curve (or, for ...To, the current
    // position as start).
    void PolyBezier(std::span<const PointD> points);
    void PolyBezierTo(std::span<const PointD> points);
    void Rectangle(PointD a, PointD b);
    void RoundRect(PointD a, PointD b, PointD corner);
    void Ellipse(PointD a, PointD b);
    enum class ArcKind { Arc, Chord, Pie };
    void Arc(ArcKind kind, PointD a, PointD b, PointD start, PointD end);
    void SetPixel(PointD p, TColor c);
    // Fills r (logical) with the selected brush, or does raster operation rop there.
    void PatBlt(PointD a, PointD b, uint32_t rop);

    // Text: codes are Unicode code points. dx, when not empty, holds the advance of each
    // character in logical units. rect (logical) is filled with the background colour when
    // options has kTextOpaque and limits the letters when it has kTextClipped. Codes that
    // are glyph numbers of the author's font (kTextGlyphIndex) cannot be drawn with ours:
    // only the background is.
    void TextOut(PointD at, std::span<const char32_t> codes, uint32_t options, const std::optional<std::array<PointD, 2>>& rect,
                 std::span<const int32_t> dx);

    // A device-independent bitmap (info header, palette, bits) copied from the source
    // rectangle (in the bitmap's pixels) to the logical destination from destA to destB (a
    // destination running right to left or upward mirrors). The source's y counts from the
    // top row, or from the bottom row of a bottom-up bitmap when sourceFromBottom (as the
    // DIB calls count it). A bitmap that cannot be read leaves the picture as it is.
    // pixelOffset is where the bits start in dib, 0 right after the header and palette.
    void StretchDib(PointD destA, PointD destB, TRect source, std::span<const uint8_t> dib, size_t pixelOffset,
                    uint32_t rop, bool sourceFromBottom);
    // AlphaBlend: the DIB's pixels weighted by blend's constant alpha (byte 2 of the
    // BLENDFUNCTION) and, when blend asks for it (byte 3 = 1), by each pixel's own
    // premultiplied alpha of a 32-bit DIB. Source y counts from the top row.
    void AlphaBlendDib(PointD destA, PointD destB, TRect source, std::span<const uint8_t> dib, size_t pixelOffset,
                       uint32_t blend);
    // A brush whose pattern is this bitmap; nullopt when the bitmap cannot be read.
    std::optional<Brush> PatternBrush(std::span<const uint8_t> dib, size_t pixelOffset);

    // --- regions and clipping ---
    void IntersectClipRect(PointD a, PointD b);
    void ExcludeClipRect(PointD a, PointD b);
    void OffsetClip(PointD logical);
    // Rectangles in the metafile device's pixels; nullopt resets the clip to everything.
    void SelectClipRects(const std::optional<std::vector<TRect>>& rects, ClipMode mode);
    void FillRects(std::span<const TRect> deviceRects, const Brush& brush);
    // The same with the selected brush (PaintRgn).
    void PaintRects(std::span<const TRect> deviceRects) { FillRects(deviceRects, m_dc.CurrentBrush); }

    // --- paths ---
    void BeginPath();
    void EndPath() { m_pathOpen = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void SelectClipPath(ClipMode mode);

private:
    struct Figure {
        std::vector<TPoint> Points;  // picture pixels
        bool Closed = false;
    };
    struct DcState {
        Pen CurrentPen;
        Brush CurrentBrush;
        Font CurrentFont;
        int32_t Palette = -1;  // selected palette object, -1 none
        int32_t MapMode = kMapText;
        PointD WindowOrg, WindowExt{1, 1}, ViewportOrg, ViewportExt{1, 1};
        Affine World;
        TColor TextColor = clBlack, BkColor = clWhite;
        TColor DcBrushColor = clWhite, DcPenColor = clBlack;
        int32_t BkMode = kOpaque;
        uint32_t TextAlign = 0;
        PolyFill Fill = PolyFill::Alternate;
        bool ArcClockwise = false;
        PointD Current;
        // nullptr: the whole picture. Shared, never changed in place: a saved state costs
        // a pointer however many boxes the clip holds.
        std::shared_ptr<const Region> Clip;
    };

    // Picture pixels of a logical point, clamped to a range where integer arithmetic on
    // them cannot overflow.
    TPoint Pixel(PointD logical) const;
    std::vector<TPoint> Pixels(std::span<const PointD> points) const;
    // The pen's width in picture pixels (at least 1).
    int32_t PenPixels() const;
    // The logical rectangle a-b as a normalised box of picture pixels, right and bottom exclusive.
    TRect Box(PointD a, PointD b) const;
    void FixIsotropic();

    // Counts work against the picture's budget; fails when it runs out. Besides drawing
    // work (a unit is about one row of one shape edge), the budget counts what a picture
    // keeps or copies: the boxes of every clip made (saved states may hold them all), the
    // boxes of a clip that drawing walks, the pixels of every bitmap decoded and of every
    // pattern a brush keeps.
    void Charge(int64_t units);
    static constexpr int64_t kUnitsPerClipBox = 2;
    static constexpr int64_t kBoxesWalkedPerUnit = 4;
    static constexpr int64_t kPixelsPerUnit = 2;
    Region Bounds() const { return Region::FromRect(m_picture.Pixels.Bounds()); }
    // r's pixels on the picture and inside the clip; charges the clip's boxes it walks.
    Region Clipped(const Region& r);
    // Looks pixels up on the picture and in the clip, one after another (RegionProbe):
    // never a copy of the clip. Lives no longer than the clip stays as it is.
    class ClipProbe {
    public:
        explicit ClipProbe(const Device& device);
        bool Visible(int32_t x, int32_t y);
        // What one lookup costs beyond drawing the pixel: nothing while the clip's boxes
        // stay in the processor's caches, then a unit for each doubling of them.
        int64_t LookupUnits() const { return m_lookupUnits; }

    private:
        int32_t m_width, m_height;
        std::optional<RegionProbe> m_clip;
        int64_t m_lookupUnits = 0;
    };
    // The bitmap of a DIB, charged for its pixels before it is decoded; nullopt when it
    // cannot be read.
    std::optional<Bitmap> ReadBitmap(std::span<const uint8_t> dib, size_t pixelOffset);
    // Rows of shapes built for this picture: its own rows.
    Region PolygonRegion(std::span<const TPoint> points, std::span<const int32_t> counts, PolyFill fill);
    // The pixels of a rectangle, rounded rectangle or ellipse covering box (right and bottom
    // exclusive); corner is the rounded corner's size, {0, 0} for a rectangle.
    Region ShapeRegion(const TRect& box, TPoint corner);
    void Paint(const Region& region, const Brush& brush);
    void PaintColor(const Region& region, TColor color);
    // Draws the figure with the selected pen: one-pixel lines step from pixel to pixel,
    // wider ones are filled outlines with round ends and joins.
    void Stroke(std::span<const TPoint> points, bool closed);
    void StrokeThin(std::span<const TPoint> points, bool closed);
    void StrokeWide(std::span<const TPoint> points, bool closed, int32_t width);
    // A closed shape: fill covers the inside, the pen (when any) its outline band.
    void DrawShape(const TRect& box, TPoint corner);
    void FillAndStroke(const std::vector<Figure>& figures, bool fill, bool stroke);
    std::vector<PointD> ArcPoints(PointD a, PointD b, PointD start, PointD end) const;
    // The ellipse in the logical box a-b as a closed outline of logical points.
    std::vector<PointD> EllipsePoints(PointD a, PointD b) const;
    // True when the mapping turns or shears, so upright boxes stop being upright.
    bool Turned() const;
    std::vector<PointD> BezierPoints(PointD start, std::span<const PointD> controls) const;
    void AddToPath(std::vector<TPoint> points, bool closed);
    bool Recording() const { return m_pathOpen; }
    const Brush& SelectedBrush() const;
    Pen SelectedPen() const;
    void Combine(const Region& shape, ClipMode mode);
    // Makes clip the current clip.
    void KeepClip(Region clip);
    void DrawBitmap(const Bitmap& bitmap, const TRect& dest, const TRect& source, uint32_t rop);

    TextEngine& Text();

    const char* m_format;
    int64_t m_fullWidth, m_fullHeight;
    Picture m_picture;
    PointD m_pixelsPerMm;
    Affine m_output;
    DcState m_dc;
    std::vector<DcState> m_saved;
    std::vector<Object> m_objects;
    // The free slots below m_unused (a min-heap, some maybe taken since by SetObject), and
    // the first slot no WMF creation has reached: the lowest free slot without a scan.
    std::vector<uint32_t> m_freed;
    uint32_t m_unused = 0;
    std::vector<Figure> m_path;
    bool m_pathOpen = false;
    int64_t m_budget;
    std::unique_ptr<TextEngine> m_text;
};

}  // namespace imaging::metafile
