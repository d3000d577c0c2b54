/*
 * Carries channel values from the engine to a reader on another thread without either waiting for
 * the other. publish fills the back buffer and swaps it with the middle one; take swaps the middle
 * one with the front, so each side owns its buffer outright. Message channels are emptied as they
 * are read, and their text is kept in lastTexts and repeated in each snapshot until markTaken
 * reports it through a small ring that the next publish drains. Channel lookups are remembered for
 * one engine serial and start over when it changes.
 */
#include "ChannelPublication.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
// An existing control channel's value, or null: a channel's lock is there
// only once it exists, so the lookup of its value creates nothing.
MYFLT* findNumberChannel (CSOUND* engine, const char* name) noexcept
{
    if (csoundGetChannelLock (engine, name) == nullptr)
        return nullptr;

    MYFLT* value = nullptr;

    // Fails when the name exists as a channel of another type, which then counts as not found.
    if (csoundGetChannelPtr (engine, &value, name, CSOUND_CONTROL_CHANNEL | CSOUND_OUTPUT_CHANNEL) != CSOUND_SUCCESS)
        return nullptr;

    return value;
}

// Read whole, as the engine's own getter reads it: the orchestra and other
// threads write it with atomic stores.
double loadNumber (const MYFLT* channel) noexcept
{
    MYFLT value;
    __atomic_load (channel, &value, __ATOMIC_SEQ_CST);
    return static_cast<double> (value);
}
} // namespace

ChannelPublication::ChannelPublication (juce::StringArray numbers, juce::StringArray texts, std::vector<bool> messages,
                                        bool boundedLookups)
    : numberChannels (std::move (numbers)), textChannels (std::move (texts)), isMessage (std::move (messages)),
      bounded (boundedLookups)
{
    // readText uses one index for the text channel and its message flag.
    jassert (isMessage.size() == static_cast<size_t> (textChannels.size()));

    for (auto& buffer : buffers)
    {
        buffer.numbers.assign (static_cast<size_t> (numberChannels.size()), 0.0);
        buffer.numberFound.assign (static_cast<size_t> (numberChannels.size()), false);
        buffer.texts.resize (static_cast<size_t> (textChannels.size()));
    }

    lastTexts.resize (static_cast<size_t> (textChannels.size()));
    messageEngines.assign (static_cast<size_t> (textChannels.size()), 0);
    numberValues.assign (static_cast<size_t> (numberChannels.size()), nullptr);
    textRecords.resize (static_cast<size_t> (textChannels.size()));
}

// The kept texts are not reset: a message from the last engine stays until it is taken, and
// messageEngines tells where it came from.
void ChannelPublication::startEngine (std::uint64_t engineSerial) noexcept
{
    // Another engine: nothing found in the last one holds.
    std::fill (numberValues.begin(), numberValues.end(), nullptr);
    std::fill (textRecords.begin(), textRecords.end(), EngineStringChannel::Found {});
    foundIn = engineSerial;
    allFound = false;
    lookedUp = 0;
    retryFrom = 0;
}

// Numbers and texts share one index range, numbers first: with three number channels and two text
// channels, index 4 is the second text. A channel already found is not looked up again.
bool ChannelPublication::lookUp (CSOUND* engine, size_t channel) noexcept
{
    if (channel < numberValues.size())
    {
        auto& value = numberValues[channel];

        if (value == nullptr)
            value = findNumberChannel (engine, numberChannels[static_cast<int> (channel)].toRawUTF8());

        return value != nullptr;
    }

    const auto text = channel - numberValues.size();
    auto& record = textRecords[text];

    if (! record.exists())
        record = EngineStringChannel::find (engine, textChannels[static_cast<int> (text)].toRawUTF8());

    return record.exists();
}

// Returns true while first lookups remain, so a caller can repeat it until it returns false. A
// null engine also gives false.
bool ChannelPublication::lookUpSome (CSOUND* engine, std::uint64_t engineSerial) noexcept
{
    if (engine == nullptr)
        return false;

    if (engineSerial != foundIn)
        startEngine (engineSerial);

    const auto total = numberValues.size() + textRecords.size();

    // lookedUp counts tries, not finds; channels that do not exist yet are left to the retry
    // rounds of findChannels. With ten channels and a share of four, it goes to 4, 8 and 10.
    for (const auto end = std::min (total, lookedUp + lookupsPerTurn); lookedUp < end; ++lookedUp)
        lookUp (engine, lookedUp);

    return lookedUp < total;
}

void ChannelPublication::findChannels (CSOUND* engine, std::uint64_t engineSerial) noexcept
{
    if (engineSerial != foundIn)
        startEngine (engineSerial);

    if (allFound)
        return;

    const auto total = numberValues.size() + textRecords.size();

    // The first lookups, a share at a time when bounded.
    if (lookedUp < total)
    {
        if (bounded)
        {
            lookUpSome (engine, engineSerial);
            return;
        }

        // Unbounded, the round below makes the first lookups itself, as it visits each channel.
        lookedUp = total;
    }

    // The channels not found, from where the last round stopped: all of
    // them, or a share when bounded.
    auto missing = false;
    // Only channels still missing use up the budget. With channels 1, 3 and 4 of five missing, a
    // budget of two and a start at 0, the round tries 1 and 3 and leaves 4 as the next start.
    auto budget = bounded ? lookupsPerTurn : total;

    for (size_t step = 0; step < total; ++step)
    {
        const auto channel = (retryFrom + step) % total;

        if (budget == 0)
        {
            retryFrom = channel;
            // The channels not reached count as missing; otherwise allFound could end the search
            // before they were tried.
            missing = true;
            break;
        }

        const auto wasFound = channel < numberValues.size() ? numberValues[channel] != nullptr
                                                            : textRecords[channel - numberValues.size()].exists();

        if (wasFound)
            continue;

        --budget;
        // lookUp stands on the left so that it runs even when a channel is already known to be
        // missing.
        missing = ! lookUp (engine, channel) || missing;
    }

    allFound = ! missing;
}

// The reading end of the ring that markTaken fills. It runs on the publishing side, which is the
// one that changes lastTexts.
void ChannelPublication::dropTakenMessages() noexcept
{
    const auto written = takenWritten.load (std::memory_order_acquire);

    for (auto read = takenRead.load (std::memory_order_relaxed); read != written; ++read)
    {
        const auto message = taken[read % takenQueueSize];
        // Frees the slot, so it must follow the copy: from here on markTaken may overwrite the
        // entry.
        takenRead.store (read + 1, std::memory_order_release);

        // A newer message stays until it is taken in its turn.
        if (message.index < lastTexts.size() && lastTexts[message.index].version == message.version)
        {
            // The version stays, since it counts new messages and an emptied one is not new.
            lastTexts[message.index].length = 0;
            lastTexts[message.index].tooLong = false;
        }
    }
}

// Fills one text of the snapshot and updates what is remembered for its channel. A message channel
// publishes the kept message; any other publishes its current text, with a version that rises when
// the text changes.
void ChannelPublication::readText (size_t index, Text& text) noexcept
{
    auto& last = lastTexts[index];
    const auto& channel = textRecords[index];
    text.channel = channel;

    std::optional<size_t> length;

    if (channel.exists())
    {
        length = EngineStringChannel::tryReadInto (channel, text.bytes.data(), textRoom);

        // A reader holds the channel's lock (copying a long text): what
        // was published last stands, or, with nothing yet, too long.
        if (! length.has_value())
        {
            // Setting the length to 0 makes this condition fail next time, so the version rises
            // once and not at each blocked read.
            if (last.length < 0 && ! last.tooLong)
            {
                last.tooLong = true;
                last.length = 0;
                ++last.version;
            }

            copyLast (last, text);
            return;
        }
    }

    const auto tooLong = length.has_value() && *length > textRoom;
    // -1 means no channel, 0 an empty or too long text, and anything else the byte count. A text
    // of exactly textRoom bytes still fits.
    const auto textLength = ! length.has_value() ? -1 : tooLong ? 0 : static_cast<int> (*length);

    if (isMessage[index])
    {
        // A new message is taken from the channel at once (one too long for
        // the room stays there for its reader), and published until the
        // message thread has it. A channel whose lock is taken keeps its
        // message until the next publish.
        if (tooLong && ! last.tooLong)
        {
            last.tooLong = true;
            last.length = 0;
            ++last.version;
        }
        else if (! tooLong && textLength > 0
                 && EngineStringChannel::tryClearIfUnchanged (channel, text.bytes.data(), static_cast<size_t> (textLength)))
        {
            // Reached only after the channel was cleared, so a message left in the channel is not
            // also kept here and published twice.
            std::memcpy (last.bytes.data(), text.bytes.data(), static_cast<size_t> (textLength));
            last.length = textLength;
            last.tooLong = false;
            ++last.version;
            messageEngines[index] = foundIn;
        }

        // The reader may miss a snapshot, so the kept message goes into each one, replacing
        // whatever was just read into the buffer.
        copyLast (last, text);
        return;
    }

    text.tooLong = tooLong;
    text.length = textLength;

    // The lengths are compared first, so memcmp stays within the valid bytes of both texts.
    const auto same = last.length == text.length && last.tooLong == text.tooLong
                      && (text.length <= 0 || std::memcmp (last.bytes.data(), text.bytes.data(), static_cast<size_t> (text.length)) == 0);

    // The bytes of a too long text are not kept, so a change in it cannot be seen; it gets a new
    // version at each publish.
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

// Bytes past the length are leftovers of earlier texts. The channel record is not copied; readText
// has set it already.
void ChannelPublication::copyLast (const Text& last, Text& text) noexcept
{
    text.tooLong = last.tooLong;
    text.length = last.length;

    if (last.length > 0)
        std::memcpy (text.bytes.data(), last.bytes.data(), static_cast<size_t> (last.length));

    text.version = last.version;
}

void ChannelPublication::publish (CSOUND* engine, std::uint64_t engineSerial, int widgetCount) noexcept
{
    if (engine == nullptr)
        return;

    // Comes before the reads, so a message already taken is not put into this snapshot again.
    dropTakenMessages();
    findChannels (engine, engineSerial);

    auto& buffer = buffers[static_cast<size_t> (back)];

    for (size_t i = 0; i < numberValues.size(); ++i)
    {
        const auto* const channel = numberValues[i];
        buffer.numbers[i] = channel != nullptr ? loadNumber (channel) : 0.0;
        // Tells a channel that holds 0 from one that does not exist.
        buffer.numberFound[i] = channel != nullptr;
    }

    for (size_t i = 0; i < buffer.texts.size(); ++i)
        readText (i, buffer.texts[i]);

    buffer.widgetCount = widgetCount;
    buffer.engineSerial = engineSerial;
    // The release half makes the filled buffer visible to take. With back 0 and middle 1, middle
    // becomes 0 with the fresh bit and back becomes 1. A snapshot not yet taken comes back with
    // its bit still set, so the bit is masked off, and the next publish overwrites it.
    back = middle.exchange (back | freshBit, std::memory_order_acq_rel) & ~freshBit;
}

// Returns null when nothing was published since the last call. The snapshot stays valid until the
// next call that returns one, which hands its buffer back to the publisher.
const ChannelPublication::Snapshot* ChannelPublication::take() noexcept
{
    if ((middle.load (std::memory_order_acquire) & freshBit) == 0)
        return nullptr;

    // Between the check and this exchange publish can only put in a newer snapshot, so what
    // arrives here is fresh.
    front = middle.exchange (front, std::memory_order_acq_rel) & ~freshBit;
    return &buffers[static_cast<size_t> (front)];
}

// Reads lastTexts without a lock, so it must not run beside publish. Too long messages are left
// out, as their text is still in the channel.
std::vector<ChannelPublication::KeptMessage> ChannelPublication::getKeptMessages() const
{
    std::vector<KeptMessage> kept;

    for (size_t i = 0; i < lastTexts.size(); ++i)
        if (isMessage[i] && ! lastTexts[i].tooLong && lastTexts[i].length > 0)
            kept.push_back ({ i, lastTexts[i].version, lastTexts[i].toString(), messageEngines[i] });

    return kept;
}

// Returns false when the ring is full; the message then stays published, and the caller has to
// report it again. The ring has room for one writing thread.
bool ChannelPublication::markTaken (size_t index, std::uint32_t version) noexcept
{
    const auto written = takenWritten.load (std::memory_order_relaxed);

    if (written - takenRead.load (std::memory_order_acquire) >= takenQueueSize)
        return false;

    taken[written % takenQueueSize] = { static_cast<std::uint32_t> (index), version };
    // Stored after the entry, so that dropTakenMessages never reads a slot before it is filled.
    takenWritten.store (written + 1, std::memory_order_release);
    return true;
}
