#include "ChannelPublication.h"

#include "EngineStringChannel.h"

#include <cstring>

ChannelPublication::ChannelPublication (juce::StringArray numbers, juce::StringArray texts)
    : numberChannels (std::move (numbers)), textChannels (std::move (texts))
{
    for (auto& buffer : buffers)
    {
        buffer.numbers.assign (static_cast<size_t> (numberChannels.size()), 0.0);
        buffer.numberFound.assign (static_cast<size_t> (numberChannels.size()), false);
        buffer.texts.resize (static_cast<size_t> (textChannels.size()));
    }

    lastTexts.resize (static_cast<size_t> (textChannels.size()));
}

void ChannelPublication::applyClears (CSOUND* engine) noexcept
{
    const auto written = clearsWritten.load (std::memory_order_acquire);

    for (auto read = clearsRead.load (std::memory_order_relaxed); read != written; ++read)
    {
        const auto request = clears[read % clearQueueSize];
        clearsRead.store (read + 1, std::memory_order_release);

        if (request.index >= lastTexts.size())
            continue;

        auto& last = lastTexts[request.index];

        // A text published since is the taker's to see first.
        if (last.version != request.version || last.tooLong || last.length < 0)
            continue;

        EngineStringChannel::clearIfUnchanged (engine, textChannels[static_cast<int> (request.index)].toRawUTF8(),
                                               last.bytes.data(), static_cast<size_t> (last.length));

        // What the channel holds now is published as a change, so that the
        // same text written again is taken again.
        last.length = 0;
        ++last.version;
    }
}

void ChannelPublication::readText (CSOUND* engine, size_t index, Text& text) noexcept
{
    auto& last = lastTexts[index];
    const auto length = EngineStringChannel::readInto (engine, textChannels[static_cast<int> (index)].toRawUTF8(),
                                                       text.bytes.data(), textRoom);

    text.tooLong = length.has_value() && *length > textRoom;
    text.length = ! length.has_value() ? -1 : text.tooLong ? 0 : static_cast<int> (*length);

    const auto same = last.length == text.length && last.tooLong == text.tooLong
                      && (text.length <= 0 || std::memcmp (last.bytes.data(), text.bytes.data(), static_cast<size_t> (text.length)) == 0);

    // A text too long to compare counts as new every time.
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

    applyClears (engine);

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

bool ChannelPublication::requestClear (size_t index, std::uint32_t version) noexcept
{
    const auto written = clearsWritten.load (std::memory_order_relaxed);

    if (written - clearsRead.load (std::memory_order_acquire) >= clearQueueSize)
        return false;

    clears[written % clearQueueSize] = { static_cast<std::uint32_t> (index), version };
    clearsWritten.store (written + 1, std::memory_order_release);
    return true;
}
