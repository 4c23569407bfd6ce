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

    int32_t width = 1024, height = 768;
    std::vector<TRect> invalidated;
    int repaints = 0;
    TCustomPelmoscreen* control = nullptr;
    bool paintOnRepaint = false;
    FakeTextPainter text;
};

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/gui_thread.h"
#include "platform/services.h"

// The GUI thread's queue of worker calls, served one call at a time, so that a test can
// let a worker run exactly n frames. Installed over the test platform's queue for its
// lifetime; message pumping still goes through the test platform (its OnProcessMessages).
class SteppedGuiThread final : public platform::GuiThread {
public:
    explicit SteppedGuiThread(platform::GuiThread& messages)
        : m_messages(messages), m_gui(std::this_thread::get_id()), m_previous(platform::Services().gui)
    {
        platform::Services().gui = this;
    }
    ~SteppedGuiThread() override { platform::Services().gui = m_previous; }

    void RunAndWait(const std::function<void()>& call) override
    {
        if (std::this_thread::get_id() == m_gui) {
            call();
            return;
        }
        Pending pending{&call, false, nullptr};
        std::unique_lock lock(m_mutex);
        m_pending.push_back(&pending);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return pending.done; });
        if (pending.error)
            std::rethrow_exception(pending.error);
    }
    void ProcessMessages() override
    {
        m_messages.ProcessMessages();
        ServeWorkerCalls();
    }
    void ServeWorkerCalls() override
    {
        while (ServeOne(0)) {
        }
    }
    // Waits up to timeoutMs (real time) for one worker call and runs it; false if none came.
    bool ServeOne(int timeoutMs = 5000)
    {
        Pending* pending;
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_pending.empty(); }))
                return false;
            pending = m_pending.front();
            m_pending.pop_front();
        }
        std::exception_ptr error;
        try {
            (*pending->call)();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(m_mutex);
        pending->error = error;
        pending->done = true;
        m_changed.notify_all();
        return true;
    }

private:
    struct Pending {
        const std::function<void()>* call;
        bool done;
        std::exception_ptr error;
    };
    platform::GuiThread& m_messages;
    std::thread::id m_gui;
    platform::GuiThread* m_previous;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Pending*> m_pending;
};
