#pragma once

#include <juce_core/juce_core.h>

// Raw MIDI messages waiting for the engine, in arrival order, in storage
// allocated once. Used on one thread at a time (under the processor's
// callback lock); nothing here allocates after construction.
class MidiMessageQueue
{
public:
    explicit MidiMessageQueue (int capacityInBytes);

    // Appends one message of 1 to 65535 bytes; false (and nothing stored)
    // when the queue has no room for it.
    bool push (const juce::uint8* message, int numBytes) noexcept;

    // Copies whole messages, oldest first, while they fit into maxBytes, and
    // keeps the rest for the next call. A message longer than maxBytes can
    // never be delivered and is dropped. Returns the number of bytes written.
    int pop (juce::uint8* destination, int maxBytes) noexcept;

    bool isEmpty() const noexcept { return readPosition == writePosition; }
    int getNumMessages() const noexcept { return numMessages; }
    void clear() noexcept;

private:
    static constexpr int headerSize = 2;

    void compact() noexcept;

    juce::HeapBlock<juce::uint8> storage;
    int capacity = 0;
    int readPosition = 0;
    int writePosition = 0;
    int numMessages = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiMessageQueue)
};
