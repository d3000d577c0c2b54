/*
 * Keeps messages back to back in one flat block, each behind a two-byte length. push appends at
 * writePosition and pop consumes from readPosition, so the bytes between the two are what is
 * waiting. Space in front of readPosition is regained when pop empties the queue, or when push
 * runs out of room at the end and calls compact.
 */
#include "MidiMessageQueue.h"

MidiMessageQueue::MidiMessageQueue (int capacityInBytes)
    : storage (static_cast<size_t> (capacityInBytes)),
      capacity (capacityInBytes)
{
}

bool MidiMessageQueue::push (const juce::uint8* message, int numBytes) noexcept
{
    if (message == nullptr || numBytes <= 0 || numBytes > 0xffff)
        return false;

    if (writePosition + headerSize + numBytes > capacity)
        compact();

    if (writePosition + headerSize + numBytes > capacity)
        return false;

    // High byte first, as pop reads it: a length of 300 is stored as 1 and 44.
    storage[writePosition] = static_cast<juce::uint8> (numBytes >> 8);
    storage[writePosition + 1] = static_cast<juce::uint8> (numBytes & 0xff);
    std::memcpy (storage + writePosition + headerSize, message, static_cast<size_t> (numBytes));
    writePosition += headerSize + numBytes;
    ++numMessages;
    return true;
}

int MidiMessageQueue::pop (juce::uint8* destination, int maxBytes) noexcept
{
    int written = 0;

    while (readPosition < writePosition)
    {
        const auto size = (static_cast<int> (storage[readPosition]) << 8) | storage[readPosition + 1];

        if (size > maxBytes)
        {
            // Too long for any read: waiting would block every message behind it.
            readPosition += headerSize + size;
            --numMessages;
            continue;
        }

        // With maxBytes 8 and three waiting messages of 3 bytes, two are copied and the third
        // stays.
        if (destination == nullptr || written + size > maxBytes)
            break;

        std::memcpy (destination + written, storage + readPosition + headerSize, static_cast<size_t> (size));
        written += size;
        readPosition += headerSize + size;
        --numMessages;
    }

    if (readPosition == writePosition)
        clear();

    return written;
}

void MidiMessageQueue::clear() noexcept
{
    readPosition = writePosition = numMessages = 0;
}

void MidiMessageQueue::compact() noexcept
{
    if (readPosition == 0)
        return;

    // The two regions can overlap, which memcpy does not allow.
    std::memmove (storage.get(), storage + readPosition, static_cast<size_t> (writePosition - readPosition));
    writePosition -= readPosition;
    readPosition = 0;
}
