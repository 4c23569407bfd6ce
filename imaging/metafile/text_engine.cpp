// Letters through FreeType: the DejaVu face of a font's family and weight, turned and
// slanted, rasterised one bit a pixel.
#include "imaging/metafile/text_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/ascii.h"

namespace imaging::metafile {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

enum Family { kSans, kSerif, kMono };

// Face names as clip art and office programs write them, by family; anything else is sans.
struct FamilyWord {
    const char* word;
    Family family;
};
constexpr FamilyWord kFamilyWords[] = {
    {"times", kSerif},   {"roman", kSerif},   {"serif", kSerif},  {"georgia", kSerif}, {"garamond", kSerif},
    {"book", kSerif},    {"century", kSerif}, {"palatino", kSerif}, {"cambria", kSerif}, {"courier", kMono},
    {"mono", kMono},     {"console", kMono},  {"fixed", kMono},   {"terminal", kMono}, {"typewriter", kMono},
};

constexpr const char* kFaceFiles[3][2] = {
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
    {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"},
    {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"},
};

Family FamilyOf(const std::string& face)
{
    const std::string lower = LowerAscii(face);
    // "sans serif" is sans, whatever else it says.
    if (lower.find("sans") != std::string::npos)
        return lower.find("mono") != std::string::npos ? kMono : kSans;
    for (const FamilyWord& w : kFamilyWords)
        if (lower.find(w.word) != std::string::npos)
            return w.family;
    return kSans;
}

// Letters larger than this are drawn at this size: no picture needs more, and the
// rasteriser's work stays bounded.
constexpr double kMaxEm = 2048;

}  // namespace

struct TextEngine::Faces {
    FT_Library library = nullptr;
    FT_Face faces[3][2] = {};
    bool tried[3][2] = {};
    FT_Face current = nullptr;
};

TextEngine::TextEngine() : m_faces(std::make_unique<Faces>())
{
    if (FT_Init_FreeType(&m_faces->library) != 0)
        m_faces->library = nullptr;
}

TextEngine::~TextEngine()
{
    for (auto& family : m_faces->faces)
        for (FT_Face face : family)
            if (face)
                FT_Done_Face(face);
    if (m_faces->library)
        FT_Done_FreeType(m_faces->library);
}

bool TextEngine::Select(const Font& font, double emPixels, double angle)
{
    Faces& f = *m_faces;
    f.current = nullptr;
    if (!f.library || !(emPixels >= 1))
        return false;
    const int family = FamilyOf(font.Face), bold = font.Weight >= 600 ? 1 : 0;
    if (!f.tried[family][bold]) {
        f.tried[family][bold] = true;
        const std::string path = std::string(kFontFolder) + kFaceFiles[family][bold];
        if (FT_New_Face(f.library, path.c_str(), 0, &f.faces[family][bold]) != 0)
            f.faces[family][bold] = nullptr;
    }
    FT_Face face = f.faces[family][bold];
    if (!face)
        return false;
    const FT_UInt em = static_cast<FT_UInt>(std::lround(std::min(emPixels, kMaxEm)));
    if (FT_Set_Pixel_Sizes(face, 0, em) != 0)
        return false;
    // Turned by angle (y grows downward on the picture, FreeType's upward), slanted when italic.
    const double c = std::cos(angle), s = std::sin(angle), slant = font.Italic ? 0.2 : 0;
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
    m.xy = static_cast<FT_Fixed>(std::lround((c * slant - s) * 65536));
    m.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
    m.yy = static_cast<FT_Fixed>(std::lround((s * slant + c) * 65536));
    FT_Set_Transform(face, &m, nullptr);
    // The cell as the platform measures it: the font's Windows ascent and descent.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const double units = face->units_per_EM;
    const double ascent = os2 ? os2->usWinAscent : face->ascender, descent = os2 ? os2->usWinDescent : -face->descender;
    m_ascent = static_cast<int32_t>(std::lround(ascent * em / units));
    m_descent = static_cast<int32_t>(std::lround(descent * em / units));
    f.current = face;
    return true;
}

double TextEngine::EmForHeight(const Font& font, double heightPixels)
{
    if (font.Height <= 0)
        return heightPixels;
    // The cell height: scale by the em's share of ascent plus descent. A sample size is
    // selected to read the metrics; Select sets the real one afterwards.
    if (!Select(font, 100, 0))
        return heightPixels;
    const double cell = m_ascent + m_descent;
    return cell > 0 ? heightPixels * 100 / cell : heightPixels;
}

int64_t TextEngine::Advance(char32_t code)
{
    FT_Face face = m_faces->current;
    if (!face || FT_Load_Char(face, code, FT_LOAD_TARGET_MONO) != 0)
        return 0;
    // The transform turns the advance too; its length is what moves along the baseline.
    return static_cast<int64_t>(std::llround(std::hypot(double(face->glyph->advance.x), double(face->glyph->advance.y))));
}

int64_t TextEngine::Draw(char32_t code, int64_t x, int64_t y, const TRect& within,
                                 const std::function<void(int32_t, int32_t)>& ink)
{
    FT_Face face = m_faces->current;
    if (!face || FT_Get_Char_Index(face, code) == 0)
        return 0;
    if (FT_Load_Char(face, code, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return 0;
    // The outline's box on the picture, to leave out letters that fall beside it.
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const int64_t px = x >> 6, py = y >> 6;
    if (px + (box.xMax >> 6) + 1 < within.Left || px + (box.xMin >> 6) - 1 >= within.Right ||
        py - (box.yMax >> 6) - 1 >= within.Bottom || py - (box.yMin >> 6) + 1 < within.Top)
        return 0;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
        return 0;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return 0;
    const int64_t left = px + face->glyph->bitmap_left, top = py - face->glyph->bitmap_top;
    // Only the rows and columns on within.
    const int64_t row0 = std::max<int64_t>(0, within.Top - top), row1 = std::min<int64_t>(bitmap.rows, within.Bottom - top);
    const int64_t col0 = std::max<int64_t>(0, within.Left - left), col1 = std::min<int64_t>(bitmap.width, within.Right - left);
    for (int64_t row = row0; row < row1; ++row) {
        const unsigned char* bits = bitmap.buffer + row * bitmap.pitch;
        for (int64_t col = col0; col < col1; ++col)
            if (bits[col >> 3] & (0x80 >> (col & 7)))
                ink(static_cast<int32_t>(left + col), static_cast<int32_t>(top + row));
    }
    return static_cast<int64_t>(bitmap.rows) * bitmap.width;
}

}  // namespace imaging::metafile
