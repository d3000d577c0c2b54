// The engine's MIDI callbacks: host MIDI in, engine MIDI out.

#include "CsoundEngineSlot.h"

namespace
{
// Length of a message that starts with this status byte; system exclusive is
// measured separately, and a stray end of exclusive is one byte.
int getMessageLength (juce::uint8 status) noexcept
{
    return status == 0xf7 ? 1 : juce::MidiMessage::getMessageLengthFromFirstByte (status);
}
} // namespace

// The MIDI callbacks' user data is the engine's slot: an engine that is
// still being built reads no host MIDI, and keeps what it writes until it
// runs.
int EngineProcessor::openMidiInputDevice (CSOUND* engine, void** userData, const char*)
{
    try
    {
        auto* slot = slotOf (engine);
        *userData = slot;

        if (slot != nullptr)
            slot->midiInputOpen = true;
    }
    catch (...)
    {
    }

    return 0;
}

int EngineProcessor::openMidiOutputDevice (CSOUND* engine, void** userData, const char*)
{
    try
    {
        *userData = slotOf (engine);
    }
    catch (...)
    {
    }

    return 0;
}

int EngineProcessor::readMidiData (CSOUND*, void* userData, unsigned char* buffer, int maxBytes)
{
    try
    {
        auto* slot = static_cast<EngineSlot*> (userData);

        if (slot == nullptr || buffer == nullptr || maxBytes <= 0 || ! slot->live.load (std::memory_order_relaxed))
            return 0;

        return slot->processor.midiBuffer.pop (buffer, maxBytes);
    }
    catch (...)
    {
        return 0;
    }
}

int EngineProcessor::writeMidiData (CSOUND* engine, void* userData, const unsigned char* bytes, int count)
{
    try
    {
        auto* slot = static_cast<EngineSlot*> (userData);
        const EngineGate::Pass pass (engine);

        if (slot == nullptr || ! pass.isOpen())
            return 0;

        if (bytes != nullptr && count > 0)
            slot->processor.writeMidiFromEngine (*slot, bytes, count);

        return count;
    }
    catch (...)
    {
        return 0;
    }
}

void EngineProcessor::writeMidiFromEngine (EngineSlot& slot, const unsigned char* bytes, int count)
{
    // One host event per message; a data byte without a status byte of its
    // own repeats the last channel status (running status).
    juce::uint8 runningStatus = 0;
    auto& target = slot.live.load (std::memory_order_relaxed) ? midiOutputBuffer : slot.midiOut;

    const auto add = [this, &target] (const juce::uint8* message, int numBytes)
    {
        // Bounded: what does not fit before the host takes it is dropped.
        if (target.data.size() + numBytes + 8 <= midiQueueCapacity)
            target.addEvent (message, numBytes, 0);
        else
            droppedMidiMessages.fetch_add (1, std::memory_order_relaxed);
    };

    for (int i = 0; i < count;)
    {
        const auto first = bytes[i];

        if (first == 0xf0)
        {
            auto end = i + 1;

            while (end < count && bytes[end] != 0xf7)
                ++end;

            if (end == count)
                break;

            add (bytes + i, end - i + 1);
            runningStatus = 0;
            i = end + 1;
            continue;
        }

        if (first >= 0x80)
        {
            const auto length = getMessageLength (first);

            if (first < 0xf0)
                runningStatus = first;
            else if (first < 0xf8)
                runningStatus = 0;

            if (i + length > count)
                break;

            if (first != 0xf7)
                add (bytes + i, length);

            i += length;
            continue;
        }

        if (runningStatus == 0)
        {
            ++i;
            continue;
        }

        const auto dataLength = getMessageLength (runningStatus) - 1;

        if (i + dataLength > count)
            break;

        juce::uint8 message[3] = { runningStatus, bytes[i], dataLength > 1 ? bytes[i + 1] : juce::uint8 (0) };
        add (message, dataLength + 1);
        i += dataLength;
    }
}
