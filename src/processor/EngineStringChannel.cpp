/*
 * Reaches a string channel's text by viewing the pointer Csound returns as a record of a text
 * pointer and a size, then copies, compares or empties that text while a guard object holds the
 * channel's spin lock. Calls given a name look the channel up each time; those given a Found use
 * its record unchecked, so it must exist. The two calls that return a std::string's worth of text
 * measure under one hold of the lock, allocate without it, and measure again under a second hold,
 * starting over when the room no longer suits.
 */
#include "EngineStringChannel.h"

#include <algorithm>
#include <cstring>

namespace
{
// The engine's record of a string channel's text.
struct StringChannelData
{
    char* data;
    // The upper bound for reading data, not the text's length: the text ends at its first zero
    // byte, or here if there is none.
    int size;
};

// Holds the engine's own lock of one channel, or (tryOnly) holds it only
// when it was free.
class ChannelLock
{
public:
    ChannelLock (CSOUND* engine, const char* name) : ChannelLock (csoundGetChannelLock (engine, name)) {}

    // The pointer doubles as the mark of ownership: a failed try sets it to null, so the
    // destructor releases only a lock taken here. A null channelLock gives a guard that holds
    // nothing.
    explicit ChannelLock (int* channelLock, bool tryOnly = false) : lock (reinterpret_cast<spin_lock_t*> (channelLock))
    {
        if (lock == nullptr)
            return;

        if (! tryOnly)
            csoundSpinLock (lock);
        else if (csoundSpinTryLock (lock) != CSOUND_SUCCESS)
            lock = nullptr;
    }

    ~ChannelLock()
    {
        if (lock != nullptr)
            csoundSpinUnLock (lock);
    }

    bool isHeld() const noexcept { return lock != nullptr; }

    ChannelLock (const ChannelLock&) = delete;
    ChannelLock& operator= (const ChannelLock&) = delete;

private:
    spin_lock_t* lock;
};

// Unlike find, this lookup creates the channel when the name is new, as csoundGetChannelPtr does.
// Null means the name belongs to a channel of another kind.
StringChannelData* findStringChannel (CSOUND* engine, const char* name)
{
    MYFLT* data = nullptr;

    if (csoundGetChannelPtr (engine, &data, name, CSOUND_STRING_CHANNEL | CSOUND_OUTPUT_CHANNEL) != CSOUND_SUCCESS)
        return nullptr;

    return reinterpret_cast<StringChannelData*> (data);
}

// The caller holds the channel's lock, since the orchestra may replace data and size at other
// times. A record without storage counts as an empty text.
size_t getTextLength (const StringChannelData& channel)
{
    if (channel.data == nullptr || channel.size <= 0)
        return 0;

    return strnlen (channel.data, static_cast<size_t> (channel.size));
}

// The length, or roomSize + 1 for any text longer than roomSize.
size_t getTextLengthWithin (const StringChannelData& channel, size_t roomSize)
{
    if (channel.data == nullptr || channel.size <= 0)
        return 0;

    // One byte past the room is enough to tell a text that fits from one that does not: with
    // roomSize 4 and ample storage, "abcd" gives 4 and "abcdef" gives 5.
    return strnlen (channel.data, std::min (static_cast<size_t> (channel.size), roomSize + 1));
}
} // namespace

std::optional<std::string> EngineStringChannel::read (CSOUND* engine, const char* name)
{
    auto* channel = findStringChannel (engine, name);

    if (channel == nullptr)
        return std::nullopt;

    std::string text;

    // If 5 bytes are measured and the orchestra then writes 9, the second measure exceeds the room
    // and the loop runs again with 9. A text that became shorter is taken as it is.
    for (;;)
    {
        size_t room = 0;

        {
            const ChannelLock lock (engine, name);
            room = getTextLength (*channel);
        }

        text.resize (room);

        const ChannelLock lock (engine, name);
        const auto length = getTextLength (*channel);

        // The orchestra wrote a longer text in between: make room again.
        if (length > room)
            continue;

        if (length > 0)
            std::memcpy (text.data(), channel->data, length);

        // Here length is at most room, so this only cuts the string and allocates nothing under
        // the lock.
        text.resize (length);
        return text;
    }
}

void EngineStringChannel::clearIfUnchanged (CSOUND* engine, const char* name, const std::string& text)
{
    // Uses find, so a name without a channel is left alone and no channel is made for it.
    if (const auto found = find (engine, name); found.exists())
        clearIfUnchanged (found, text.data(), text.size());
}

EngineStringChannel::Found EngineStringChannel::find (CSOUND* engine, const char* name) noexcept
{
    // Only an existing channel has a lock: asked first, the lookup of its
    // record creates nothing.
    auto* const lock = csoundGetChannelLock (engine, name);

    if (lock == nullptr)
        return {};

    MYFLT* data = nullptr;

    if (csoundGetChannelPtr (engine, &data, name, CSOUND_STRING_CHANNEL | CSOUND_OUTPUT_CHANNEL) != CSOUND_SUCCESS
        || data == nullptr)
        return {};

    return { data, lock };
}

// A text that exactly fills the room is copied too. No zero byte is added after it, so the caller
// must go by the returned length.
size_t EngineStringChannel::readInto (const Found& found, char* room, size_t roomSize) noexcept
{
    auto& channel = *static_cast<StringChannelData*> (found.record);
    const ChannelLock lock (found.lock);
    const auto length = getTextLengthWithin (channel, roomSize);

    if (length > 0 && length <= roomSize)
        std::memcpy (room, channel.data, length);

    return length;
}

// An empty optional means the lock was busy, while a length of 0 means the text was read and is
// empty.
std::optional<size_t> EngineStringChannel::tryReadInto (const Found& found, char* room, size_t roomSize) noexcept
{
    auto& channel = *static_cast<StringChannelData*> (found.record);
    const ChannelLock lock (found.lock, true);

    if (! lock.isHeld())
        return std::nullopt;

    const auto length = getTextLengthWithin (channel, roomSize);

    if (length > 0 && length <= roomSize)
        std::memcpy (room, channel.data, length);

    return length;
}

bool EngineStringChannel::readIfChanged (const Found& found, std::string& text)
{
    auto& channel = *static_cast<StringChannelData*> (found.record);

    for (;;)
    {
        size_t length = 0;

        {
            const ChannelLock lock (found.lock);
            length = getTextLength (channel);

            // The length is tested before memcmp because an empty channel may have a null data
            // pointer.
            if (length == text.size() && (length == 0 || std::memcmp (channel.data, text.data(), length) == 0))
                return false;
        }

        std::string copy (length, '\0');

        const ChannelLock lock (found.lock);

        // The orchestra wrote a text of another length in between: again.
        if (getTextLength (channel) != length)
            continue;

        if (length > 0)
            std::memcpy (copy.data(), channel.data, length);

        text = std::move (copy);
        return true;
    }
}

namespace
{
// The caller holds the lock. A text longer than length measures as length + 1, so it counts as
// changed without being read to its end. Emptying only zeroes the first byte, so the engine's
// storage and its recorded size stay as they were.
void clearHeld (StringChannelData& channel, const char* text, size_t length) noexcept
{
    if (channel.data != nullptr && getTextLengthWithin (channel, length) == length
        && (length == 0 || std::memcmp (channel.data, text, length) == 0))
        channel.data[0] = '\0';
}
} // namespace

void EngineStringChannel::clearIfUnchanged (const Found& found, const char* text, size_t length) noexcept
{
    const ChannelLock lock (found.lock);
    clearHeld (*static_cast<StringChannelData*> (found.record), text, length);
}

// True tells that the lock was had, not that the text was emptied: a text that had changed gives
// true as well.
bool EngineStringChannel::tryClearIfUnchanged (const Found& found, const char* text, size_t length) noexcept
{
    const ChannelLock lock (found.lock, true);

    if (! lock.isHeld())
        return false;

    clearHeld (*static_cast<StringChannelData*> (found.record), text, length);
    return true;
}
