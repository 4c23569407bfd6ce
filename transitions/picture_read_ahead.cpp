/*
 * Runs one background read at a time, named by a key. Request starts it into a fresh Slot shared
 * with the job, Reading polls it, and Take hands over its picture or error.
 */
#include "transitions/picture_read_ahead.h"

#include <utility>

#include "platform/background_work.h"

void PictureReadAhead::Request(const std::string& key, Read read)
{
    if (m_slot && m_key == key)
        return;
    m_key = key;
    // A new key drops the old slot here, but its job still writes into it.
    m_slot = std::make_shared<Slot>();
    // The job holds the slot, not this object: the show may close before the read ends.
    platform::RunInBackground([slot = m_slot, read = std::move(read)] {
        std::optional<ReadPicture> picture;
        std::exception_ptr error;
        try {
            picture = read();
        } catch (...) {
            error = std::current_exception();
        }
        // The job sets done last under the lock, so any reader seeing done also sees picture and
        // error.
        std::lock_guard lock(slot->mutex);
        slot->picture = std::move(picture);
        slot->error = error;
        slot->done = true;
    });
}

bool PictureReadAhead::Reading(const std::string& key) const
{
    if (!m_slot || m_key != key)
        return false;
    std::lock_guard lock(m_slot->mutex);
    return !m_slot->done;
}

ReadPicture PictureReadAhead::Take(const std::string& key, const Read& read)
{
    std::shared_ptr<Slot> slot;
    if (m_key == key)
        slot = std::exchange(m_slot, nullptr);
    // Take always forgets the key, so an unfinished or mismatched read is dropped and read runs
    // below.
    m_key.clear();
    if (slot) {
        std::lock_guard lock(slot->mutex);
        if (slot->done) {
            if (slot->error)
                std::rethrow_exception(slot->error);
            return std::move(*slot->picture);
        }
    }
    return read();
}
