#include "ChannelPublication.h"

#include "EngineStringChannel.h"

#include <cstring>

ChannelPublication::ChannelPublication (juce::StringArray numbers, juce::StringArray texts, std::vector<bool> messages)
    : numberChannels (std::move (numbers)), textChannels (std::move (texts)), isMessage (std::move (messages))
{
    jassert (isMessage.size() == static_cast<size_t> (textChannels.size()));

    for (auto& buffer : buffers)
    {
        buffer.numbers.assign (static_cast<size_t> (numberChannels.size()), 0.0);
        buffer.numberFound.assign (static_cast<size_t> (numberChannels.size()), false);
        buffer.texts.resize (static_cast<size_t> (textChannels.size()));
    }

    lastTexts.resize (static_cast<size_t> (textChannels.size()));
}

void ChannelPublication::dropTakenMessages() noexcept
{
    const auto written = takenWritten.load (std::memory_order_acquire);

    for (auto read = takenRead.load (std::memory_order_relaxed); read != written; ++read)
    {
        const auto message = taken[read % takenQueueSize];
        takenRead.store (read + 1, std::memory_order_release);

        // A newer message stays until it is taken in its turn.
        if (message.index < lastTexts.size() && lastTexts[message.index].version == message.version)
        {
            lastTexts[message.index].length = 0;
            lastTexts[message.index].tooLong = false;
        }
    }
}

void ChannelPublication::readText (CSOUND* engine, size_t index, Text& text) noexcept
{
    auto& last = lastTexts[index];
    const auto* name = textChannels[static_cast<int> (index)].toRawUTF8();
    const auto length = EngineStringChannel::readInto (engine, name, text.bytes.data(), textRoom);
    const auto tooLong = length.has_value() && *length > textRoom;
    const auto textLength = ! length.has_value() ? -1 : tooLong ? 0 : static_cast<int> (*length);

    if (isMessage[index])
    {
        // A new message is taken from the channel at once (one too long for
        // the room stays there for its reader), and published until the
        // message thread has it.
        if (tooLong && ! last.tooLong)
        {
            last.tooLong = true;
            last.length = 0;
            ++last.version;
        }
        else if (! tooLong && textLength > 0)
        {
            EngineStringChannel::clearIfUnchanged (engine, name, text.bytes.data(), static_cast<size_t> (textLength));
            std::memcpy (last.bytes.data(), text.bytes.data(), static_cast<size_t> (textLength));
            last.length = textLength;
            last.tooLong = false;
            ++last.version;
        }

        text.tooLong = last.tooLong;
        text.length = last.length;

        if (last.length > 0)
            std::memcpy (text.bytes.data(), last.bytes.data(), static_cast<size_t> (last.length));

        text.version = last.version;
        return;
    }

    text.tooLong = tooLong;
    text.length = textLength;

    const auto same = last.length == text.length && last.tooLong == text.tooLong
                      && (text.length <= 0 || std::memcmp (last.bytes.data(), text.bytes.data(), static_cast<size_t> (text.length)) == 0);

    if (! same || text.tooLong)
    {
        last.length = text.length;
        last.tooLong = text.tooLong;

        if (text.length > 0)
            std::memcpy (last.bytes.data(), text.bytes.data(), static_cast<size_t> (text.length));

        ++last.version;
    }

    text.version = last.version;
}

void ChannelPublication::publish (CSOUND* engine, int widgetCount) noexcept
{
    if (engine == nullptr)
        return;

    dropTakenMessages();

    auto& buffer = buffers[static_cast<size_t> (back)];

    for (int i = 0; i < numberChannels.size(); ++i)
    {
        int error = 0;
        const auto value = csoundGetControlChannel (engine, numberChannels[i].toRawUTF8(), &error);
        buffer.numbers[static_cast<size_t> (i)] = value;
        buffer.numberFound[static_cast<size_t> (i)] = error == CSOUND_SUCCESS;
    }

    for (size_t i = 0; i < buffer.texts.size(); ++i)
        readText (engine, i, buffer.texts[i]);

    buffer.widgetCount = widgetCount;
    back = middle.exchange (back | freshBit, std::memory_order_acq_rel) & ~freshBit;
}

const ChannelPublication::Snapshot* ChannelPublication::take() noexcept
{
    if ((middle.load (std::memory_order_acquire) & freshBit) == 0)
        return nullptr;

    front = middle.exchange (front, std::memory_order_acq_rel) & ~freshBit;
    return &buffers[static_cast<size_t> (front)];
}

bool ChannelPublication::markTaken (size_t index, std::uint32_t version) noexcept
{
    const auto written = takenWritten.load (std::memory_order_relaxed);

    if (written - takenRead.load (std::memory_order_acquire) >= takenQueueSize)
        return false;

    taken[written % takenQueueSize] = { static_cast<std::uint32_t> (index), version };
    takenWritten.store (written + 1, std::memory_order_release);
    return true;
}
