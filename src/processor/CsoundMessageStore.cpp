/*
 * Passes text from writers to a reader through a fixed-size byte ring; writers and readers each
 * have their own lock, so the two sides share just the ring's indices and the count of dropped
 * bytes.
 */
#include "CsoundMessageStore.h"

CsoundMessageStore::CsoundMessageStore (int capacityInBytes)
    : fifo (capacityInBytes),
      storage (static_cast<size_t> (capacityInBytes))
{
}

void CsoundMessageStore::add (const char* text, int numBytes) noexcept
{
    if (text == nullptr || numBytes <= 0)
        return;

    const juce::SpinLock::ScopedLockType lock (writeLock);

    // A message goes in whole or is counted as dropped; the fifo keeps one slot empty, so a
    // capacity of 1024 holds 1023 bytes.
    if (fifo.getFreeSpace() < numBytes)
    {
        droppedBytes += numBytes;
        return;
    }

    const auto scope = fifo.write (numBytes);

    if (scope.blockSize1 > 0)
        std::memcpy (storage + scope.startIndex1, text, static_cast<size_t> (scope.blockSize1));

    // The part that wraps: 5 bytes from index 8 of 10 split into 2 and 3.
    if (scope.blockSize2 > 0)
        std::memcpy (storage + scope.startIndex2, text + scope.blockSize1, static_cast<size_t> (scope.blockSize2));
}

juce::String CsoundMessageStore::take()
{
    const juce::ScopedLock lock (readLock);

    juce::MemoryOutputStream text;
    const auto scope = fifo.read (fifo.getNumReady());

    if (scope.blockSize1 > 0)
        text.write (storage + scope.startIndex1, static_cast<size_t> (scope.blockSize1));

    if (scope.blockSize2 > 0)
        text.write (storage + scope.startIndex2, static_cast<size_t> (scope.blockSize2));

    // Decoded once both blocks are joined, as a UTF-8 character may straddle the wrap.
    auto result = juce::String::fromUTF8 (static_cast<const char*> (text.getData()), static_cast<int> (text.getDataSize()));

    // Reads and clears in one step, so a drop counted meanwhile shows up in the next take.
    if (const auto dropped = droppedBytes.exchange (0); dropped > 0)
        result << "[" << dropped << " bytes of Csound output dropped]\n";

    return result;
}
