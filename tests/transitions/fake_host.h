#pragma once
// A host window for the show control in tests: records what the control invalidates and
// how often it asks for an immediate repaint, and paints the control when asked (as a
// window's Update would). Its text painter has known metrics: every character is 10
// pixels wide and 20 high, and drawing fills that box with the font's colour.
#include <string>
#include <vector>

#include "platform/control_host.h"
#include "platform/text_painter.h"
#include "transitions/pelmoscreen.h"

struct FakeTextPainter : platform::TextPainter {
    platform::TextExtent Measure(const platform::Font&, const std::string& text) override
    {
        return {static_cast<int32_t>(10 * text.size()), 20};
    }
    void Draw(Bitmap& target, int32_t x, int32_t y, const platform::Font& font, const std::string& text) override
    {
        drawn.push_back({x, y});
        target.FillRect(TRect{x, y, x + static_cast<int32_t>(10 * text.size()), y + 20}, font.Color);
    }
    std::vector<TPoint> drawn;
};

struct FakeHost : platform::ControlHost {
    void InvalidateRect(const TRect& r) override { invalidated.push_back(r); }
    void RepaintNow() override
    {
        ++repaints;
        if (control && paintOnRepaint)
            control->HandlePaint();
    }
    int32_t ClientWidth() const override { return width; }
    int32_t ClientHeight() const override { return height; }
    platform::TextPainter* Text() override { return &text; }
    double RefreshPeriod() const override { return refreshPeriod; }

    int32_t width = 1024, height = 768;
    double refreshPeriod = 0;
    std::vector<TRect> invalidated;
    int repaints = 0;
    TCustomPelmoscreen* control = nullptr;
    bool paintOnRepaint = false;
    FakeTextPainter text;
};
