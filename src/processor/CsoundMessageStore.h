#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The text an engine instance prints, kept for the console in storage
// allocated once: the engine's thread appends without allocating, the
// message thread takes what has arrived. Text that does not fit while nobody
// takes it is dropped and counted, so an orchestra that prints on every
// control period cannot make the store grow.
class CsoundMessageStore
{
public:
    explicit CsoundMessageStore (int capacityInBytes = 1 << 16);

    // Appends UTF-8 text. Safe from any thread; never allocates.
    void add (const char* text, int numBytes) noexcept;

    // Everything stored so far, oldest first, and empties the store. When
    // text was dropped since the last call, a note saying how much follows.
    juce::String take();

private:
    juce::AbstractFifo fifo;
    juce::HeapBlock<char> storage;
    juce::SpinLock writeLock;
    juce::CriticalSection readLock;
    std::atomic<int> droppedBytes { 0 };

    JUCE_DECLARE_NON_COPYABLE (CsoundMessageStore)
};
