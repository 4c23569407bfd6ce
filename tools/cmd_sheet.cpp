// imagesaver-tool sheet: a contact sheet of every effect that exists, each cell one frame
// at the given progress, labelled with the effect's number and name. The labels use a
// small built-in 5 x 7 font, so the tool needs no font library.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "graphics/stretch.h"
#include "imaging/format_registry.h"
#include "imaging/png_encoder.h"
#include "tools/command.h"
#include "transitions/effect_catalogue.h"
#include "transitions/effect_renderer.h"

namespace {

const char kUsage[] = "sheet --progress P [--step S] [--seed K] OLD NEW OUT.png";

constexpr int32_t kColumns = 6;
constexpr int32_t kCellWidth = 240;
constexpr int32_t kLabelHeight = 11;
constexpr int32_t kGap = 4;

// Glyphs of 5 columns, bit 0 the top row; lower case letters have their own shapes.
struct Glyph {
    char c;
    uint8_t columns[5];
};
constexpr Glyph kFont[] = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00}}, {'(', {0x00, 0x1C, 0x22, 0x41, 0x00}},
    {')', {0x00, 0x41, 0x22, 0x1C, 0x00}}, {'/', {0x20, 0x10, 0x08, 0x04, 0x02}},
    {'-', {0x08, 0x08, 0x08, 0x08, 0x08}}, {'.', {0x00, 0x60, 0x60, 0x00, 0x00}},
    {'0', {0x3E, 0x51, 0x49, 0x45, 0x3E}}, {'1', {0x00, 0x42, 0x7F, 0x40, 0x00}},
    {'2', {0x42, 0x61, 0x51, 0x49, 0x46}}, {'3', {0x21, 0x41, 0x45, 0x4B, 0x31}},
    {'4', {0x18, 0x14, 0x12, 0x7F, 0x10}}, {'5', {0x27, 0x45, 0x45, 0x45, 0x39}},
    {'6', {0x3C, 0x4A, 0x49, 0x49, 0x30}}, {'7', {0x01, 0x71, 0x09, 0x05, 0x03}},
    {'8', {0x36, 0x49, 0x49, 0x49, 0x36}}, {'9', {0x06, 0x49, 0x49, 0x29, 0x1E}},
    {'A', {0x7E, 0x11, 0x11, 0x11, 0x7E}}, {'B', {0x7F, 0x49, 0x49, 0x49, 0x36}},
    {'C', {0x3E, 0x41, 0x41, 0x41, 0x22}}, {'D', {0x7F, 0x41, 0x41, 0x22, 0x1C}},
    {'E', {0x7F, 0x49, 0x49, 0x49, 0x41}}, {'F', {0x7F, 0x09, 0x09, 0x09, 0x01}},
    {'G', {0x3E, 0x41, 0x49, 0x49, 0x7A}}, {'H', {0x7F, 0x08, 0x08, 0x08, 0x7F}},
    {'I', {0x00, 0x41, 0x7F, 0x41, 0x00}}, {'J', {0x20, 0x40, 0x41, 0x3F, 0x01}},
    {'K', {0x7F, 0x08, 0x14, 0x22, 0x41}}, {'L', {0x7F, 0x40, 0x40, 0x40, 0x40}},
    {'M', {0x7F, 0x02, 0x0C, 0x02, 0x7F}}, {'N', {0x7F, 0x04, 0x08, 0x10, 0x7F}},
    {'O', {0x3E, 0x41, 0x41, 0x41, 0x3E}}, {'P', {0x7F, 0x09, 0x09, 0x09, 0x06}},
    {'Q', {0x3E, 0x41, 0x51, 0x21, 0x5E}}, {'R', {0x7F, 0x09, 0x19, 0x29, 0x46}},
    {'S', {0x46, 0x49, 0x49, 0x49, 0x31}}, {'T', {0x01, 0x01, 0x7F, 0x01, 0x01}},
    {'U', {0x3F, 0x40, 0x40, 0x40, 0x3F}}, {'V', {0x1F, 0x20, 0x40, 0x20, 0x1F}},
    {'W', {0x3F, 0x40, 0x38, 0x40, 0x3F}}, {'X', {0x63, 0x14, 0x08, 0x14, 0x63}},
    {'Y', {0x07, 0x08, 0x70, 0x08, 0x07}}, {'Z', {0x61, 0x51, 0x49, 0x45, 0x43}},
    {'a', {0x20, 0x54, 0x54, 0x54, 0x78}}, {'b', {0x7F, 0x48, 0x44, 0x44, 0x38}},
    {'c', {0x38, 0x44, 0x44, 0x44, 0x20}}, {'d', {0x38, 0x44, 0x44, 0x48, 0x7F}},
    {'e', {0x38, 0x54, 0x54, 0x54, 0x18}}, {'f', {0x08, 0x7E, 0x09, 0x01, 0x02}},
    {'g', {0x0C, 0x52, 0x52, 0x52, 0x3E}}, {'h', {0x7F, 0x08, 0x04, 0x04, 0x78}},
    {'i', {0x00, 0x44, 0x7D, 0x40, 0x00}}, {'j', {0x20, 0x40, 0x44, 0x3D, 0x00}},
    {'k', {0x7F, 0x10, 0x28, 0x44, 0x00}}, {'l', {0x00, 0x41, 0x7F, 0x40, 0x00}},
    {'m', {0x7C, 0x04, 0x18, 0x04, 0x78}}, {'n', {0x7C, 0x08, 0x04, 0x04, 0x78}},
    {'o', {0x38, 0x44, 0x44, 0x44, 0x38}}, {'p', {0x7C, 0x14, 0x14, 0x14, 0x08}},
    {'q', {0x08, 0x14, 0x14, 0x18, 0x7C}}, {'r', {0x7C, 0x08, 0x04, 0x04, 0x08}},
    {'s', {0x48, 0x54, 0x54, 0x54, 0x20}}, {'t', {0x04, 0x3F, 0x44, 0x40, 0x20}},
    {'u', {0x3C, 0x40, 0x40, 0x20, 0x7C}}, {'v', {0x1C, 0x20, 0x40, 0x20, 0x1C}},
    {'w', {0x3C, 0x40, 0x30, 0x40, 0x3C}}, {'x', {0x44, 0x28, 0x10, 0x28, 0x44}},
    {'y', {0x0C, 0x50, 0x50, 0x50, 0x3C}}, {'z', {0x44, 0x64, 0x54, 0x4C, 0x44}},
};

const Glyph* FindGlyph(char c)
{
    for (const Glyph& g : kFont)
        if (g.c == c)
            return &g;
    return nullptr;
}

// Draws text from (x, y), 6 pixels a character, stopping at maxRight.
void DrawLabel(Bitmap& canvas, int32_t x, int32_t y, const std::string& text, int32_t maxRight, TColor color)
{
    for (char c : text) {
        if (x + 5 > maxRight)
            break;
        if (const Glyph* g = FindGlyph(c))
            for (int32_t col = 0; col < 5; ++col)
                for (int32_t row = 0; row < 7; ++row)
                    if (g->columns[col] & (1 << row))
                        canvas.FillRect(TRect{x + col, y + row, x + col + 1, y + row + 1}, color);
        x += 6;
    }
}

bool ParseInt(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= low && value <= high;
}

int Sheet(const std::vector<std::string>& args)
{
    int64_t progress = -1, step = 4;
    std::optional<uint32_t> seed;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--progress" || a == "--step" || a == "--seed") {
            int64_t v = 0;
            const int64_t low = a == "--step" ? 1 : 0, high = a == "--seed" ? 0xFFFFFFFFll : 100;
            if (i + 1 >= args.size() || !ParseInt(args[++i], low, high, v))
                return ToolUsageError("sheet", a + " takes a number from " + std::to_string(low) + " to " + std::to_string(high));
            (a == "--progress" ? progress : a == "--step" ? step : v) = v;
            if (a == "--seed")
                seed = static_cast<uint32_t>(v);
        } else if (a.size() > 1 && a[0] == '-') {
            return ToolUsageError("sheet", "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (progress < 0 || files.size() != 3)
        return ToolUsageError("sheet", "takes a progress and three picture files");

    try {
        const Bitmap oldPicture = imaging::LoadPicture(files[0]).Flatten(clBlack);
        const Bitmap newPicture = imaging::LoadPicture(files[1]).Flatten(clBlack);
        std::vector<int32_t> effects;
        for (int32_t n = 1; n <= kEffectCount; ++n)
            if (FindEffectRule(n))
                effects.push_back(n);
        if (effects.empty())
            return ToolFailed("sheet", "no effect exists yet");

        // Cells keep the new picture's aspect ratio.
        const int32_t thumbW = kCellWidth;
        const int32_t thumbH = std::max<int32_t>(1, newPicture.Height() * kCellWidth / std::max(1, newPicture.Width()));
        const int32_t cellH = thumbH + kLabelHeight;
        const int32_t rows = (static_cast<int32_t>(effects.size()) + kColumns - 1) / kColumns;
        Bitmap sheet(kGap + kColumns * (thumbW + kGap), kGap + rows * (cellH + kGap));
        sheet.Fill(RGB(48, 48, 48));

        for (size_t i = 0; i < effects.size(); ++i) {
            const int32_t n = effects[i];
            const int32_t x = kGap + static_cast<int32_t>(i % kColumns) * (thumbW + kGap);
            const int32_t y = kGap + static_cast<int32_t>(i / kColumns) * (cellH + kGap);
            EffectRenderer renderer(oldPicture, newPicture, n, static_cast<int32_t>(step));
            const Bitmap& frame = renderer.Render(static_cast<int32_t>(progress), seed);
            StretchCopy(sheet, x, y, thumbW, thumbH, frame, 0, 0, frame.Width(), frame.Height());
            sheet.FillRect(TRect{x, y + thumbH, x + thumbW, y + cellH}, clBlack);
            DrawLabel(sheet, x + 2, y + thumbH + 2, std::to_string(n) + " " + EffectName(n), x + thumbW - 2, clWhite);
        }
        imaging::SavePng(sheet, files[2]);
        return 0;
    } catch (const std::exception& e) {
        return ToolFailed("sheet", e.what());
    }
}

const ToolCommandRegistration registration{ToolCommand{"sheet", kUsage, Sheet}};

}  // namespace
