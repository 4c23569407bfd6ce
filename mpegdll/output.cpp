#include "mpegdll/output.h"

#include <mpg123.h>
#include <out123.h>

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "mpegdll/alsa_quiet.h"
#include "mpegdll/mpegdll.h"

namespace mpegdll {

namespace {

// The sound systems tried, one at a time, when IMAGESAVER_MPEG_OUTPUT names no module.
// libout123's own default list goes on to PortAudio and OpenAL, which reach these same
// systems again (and, without a sound card, open and fail only at the start), and to NAS,
// which waits seconds for a network server that is seldom there.
constexpr const char* kSoundSystems[] = {"pulse", "alsa", "oss", "jack"};

// IMAGESAVER_MPEG_OUTPUT: "<module>[:<file>]", a comma list of libout123 modules ("test"
// is its output into the void) and, for the file writers ("wav", "au", "raw"), the file
// to write, which is how a headless run proves what was played. Only plain module names
// are taken, never a path that would load a library from elsewhere.
struct NamedOutput {
    std::vector<std::string> modules;  // empty: the sound systems
    std::string file;                  // empty: none
};

NamedOutput NamedInEnvironment()
{
    const char* value = std::getenv("IMAGESAVER_MPEG_OUTPUT");
    if (!value || !*value)
        return {};
    const std::string_view text(value);
    const size_t colon = text.find(':');
    const std::string_view modules = text.substr(0, colon);
    for (const char c : modules)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != ',')
            return {};
    NamedOutput named;
    for (size_t at = 0; at <= modules.size();) {
        const size_t comma = std::min(modules.find(',', at), modules.size());
        if (comma > at)
            named.modules.emplace_back(modules.substr(at, comma - at));
        at = comma + 1;
    }
    if (colon != std::string_view::npos)
        named.file = std::string(text.substr(colon + 1));
    return named;
}

// "wav:FILE": the show's tracks go into FILE one after another.
bool Appends(const NamedOutput& named)
{
    return named.modules.size() == 1 && named.modules[0] == "wav" && !named.file.empty();
}

}  // namespace

bool Output::Init()
{
    if (!m_ao)
        m_ao = out123_new();
    if (!m_ao)
        return false;
    out123_param_int(m_ao, OUT123_FLAGS, OUT123_QUIET);
    return true;
}

void Output::Deinit()
{
    Drop();
    m_appended.Close();
    if (m_ao)
        out123_del(m_ao);
    m_ao = nullptr;
}

bool Output::Open(int32_t device, const std::string& file, long rate, int channels)
{
    Drop();
    if (!m_ao)
        return false;
    if (device == MPEG_DEVICE_PCMFILE)
        return !file.empty() && OpenModule("wav", file.c_str(), rate, channels);
    const NamedOutput named = NamedInEnvironment();
    if (Appends(named)) {
        if (!m_appended.StartTrack(named.file, rate, channels))
            return false;
        m_open = Sink::Appended;
        return true;
    }
    if (named.modules.empty()) {
        for (const char* module : kSoundSystems)
            if (OpenModule(module, nullptr, rate, channels))
                return true;
        return false;
    }
    // One module at a time, so that what one leaves behind is made safe before the next.
    for (const std::string& module : named.modules)
        if (OpenModule(module.c_str(), named.file.empty() ? nullptr : named.file.c_str(), rate, channels))
            return true;
    return false;
}

bool Output::OpenModule(const char* module, const char* file, long rate, int channels)
{
    const bool opened = out123_open(m_ao, module, file) == OUT123_OK;
    QuietAlsaErrors();
    if (!opened)
        return false;
    if (out123_start(m_ao, rate, channels, MPG123_ENC_SIGNED_16) != OUT123_OK) {
        out123_close(m_ao);
        QuietAlsaErrors();
        return false;
    }
    m_open = Sink::Module;
    return true;
}

void Output::CloseModule(bool drain)
{
    if (drain)
        out123_drain(m_ao);
    else
        out123_drop(m_ao);
    out123_close(m_ao);
    QuietAlsaErrors();
}

bool Output::Play(const unsigned char* samples, size_t bytes)
{
    switch (m_open) {
    case Sink::Module:
        return out123_play(m_ao, const_cast<unsigned char*>(samples), bytes) >= bytes;
    case Sink::Appended:
        return m_appended.Write(samples, bytes);
    case Sink::None:
        break;
    }
    return false;
}

void Output::Pause()
{
    if (m_open == Sink::Module)
        out123_pause(m_ao);
}

void Output::Continue()
{
    if (m_open == Sink::Module)
        out123_continue(m_ao);
}

void Output::Finish()
{
    if (m_open == Sink::Module)
        CloseModule(true);
    else if (m_open == Sink::Appended)
        m_appended.EndTrack();
    m_open = Sink::None;
}

void Output::Drop()
{
    if (m_open == Sink::Module)
        CloseModule(false);
    else if (m_open == Sink::Appended)
        m_appended.EndTrack();
    m_open = Sink::None;
}

SampleFormat Output::RequiredFormat() const
{
    const NamedOutput named = NamedInEnvironment();
    if (!Appends(named) || m_appended.Path() != named.file)
        return {};
    return {m_appended.Rate(), m_appended.Channels()};
}

}  // namespace mpegdll
