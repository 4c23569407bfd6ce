#pragma once
// An in-process stand-in for libmpegdll.so: the 19 exports as plain functions over one
// scripted state, served by a loader that records which paths it was asked for.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/library.h"

namespace testing_music {

struct FakeDecoderState {
    std::vector<std::string> calls;  // "Open:/a.mp3", "Play", "Stop"...
    std::set<std::string> missingExports;
    bool initSucceeds = true;
    int32_t initError = 1;
    // Error codes LastError reports after the named call ("Open", "Play"...).
    std::vector<std::pair<std::string, int32_t>> failures;
    int32_t playResult = 0;
    int32_t mode = 0;
    int32_t length = 5000;
    int32_t position = 0;
    int32_t lastError = 0;
    int32_t priority = -99;
    int32_t device = -1;
    std::string outFile;
    uint8_t* endReached = nullptr;
    // Told of every recorded call.
    std::function<void(const std::string&)> onCall;

    // Playback reached its end: the library's thread would do this.
    void Finish();
};

// The one state; Reset() before each test.
FakeDecoderState& FakeDecoder();
void ResetFakeDecoder();

class FakeDecoderLoader final : public platform::LibraryLoader {
public:
    std::unique_ptr<platform::Library> Load(const std::string& pathOrName) override;

    std::vector<std::string> asked;
    std::set<std::string> accepted;  // empty: any path loads
    bool refuseAll = false;
};

}  // namespace testing_music
