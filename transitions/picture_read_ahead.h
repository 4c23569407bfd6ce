#pragma once
// The next picture of the show, read and decoded in the background while the current one
// shows, so that the GUI thread never waits for a large picture: input stays answered and
// the transition starts on time. What is read is named by a key (the file and the box it
// is fitted into); a result is used only for the key it was read for.
//
// GUI thread only; the reads run through platform::RunInBackground (at once, when no
// background service is installed).
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "graphics/bitmap.h"
#include "imaging/picture.h"

// What a read gives: the picture, and the blurred fill made from it when the show wants
// one (see PictureFill); paired when the picture is two portraits side by side, the one
// asked for and the one after it (see PortraitPair).
struct ReadPicture {
    imaging::Picture picture;
    std::optional<Bitmap> fill;
    bool paired = false;
};

class PictureReadAhead {
public:
    using Read = std::function<ReadPicture()>;

    PictureReadAhead() = default;
    // A read still running is left to finish alone; its result is dropped.
    ~PictureReadAhead() = default;
    PictureReadAhead(const PictureReadAhead&) = delete;
    PictureReadAhead& operator=(const PictureReadAhead&) = delete;

    // Starts reading key with read, unless key is being read or has been read already. A
    // result not taken for an earlier key is dropped.
    void Request(const std::string& key, Read read);
    // True while the read of key runs.
    bool Reading(const std::string& key) const;
    // The picture read for key, or the error that read raised, raised again here. When key
    // was not read ahead (or is still being read), read runs here and now.
    ReadPicture Take(const std::string& key, const Read& read);

private:
    struct Slot {
        std::mutex mutex;
        bool done = false;
        std::optional<ReadPicture> picture;
        std::exception_ptr error;
    };
    std::string m_key;
    std::shared_ptr<Slot> m_slot;
};
