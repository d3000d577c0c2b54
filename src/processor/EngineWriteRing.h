#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Writes into the engine that wait for the thread running its control
// periods: channel values, channel texts, score lines and table contents,
// kept as plain records in a byte ring made once. Any thread may add a record
// (adders take a small lock of their own, which the draining thread never
// touches); one thread at a time drains, and the drainer never waits: a
// drain that finds another under way does nothing.
class EngineWriteRing
{
public:
    enum class Kind : std::uint8_t
    {
        controlChannel,
        stringChannel,
        scoreLine,
        table,
    };

    // A record as the drainer sees it: the name (a channel's, empty for a
    // score line) and the payload (a text, or a table's values) are
    // terminated by a zero byte.
    struct Write
    {
        Kind kind;
        bool compiledOnly;
        double value; // a control channel's value, or a table's number
        const char* name;
        const char* payload;
        size_t payloadSize;
    };

    explicit EngineWriteRing (size_t capacityBytes = 1 << 20);

    EngineWriteRing (const EngineWriteRing&) = delete;
    EngineWriteRing& operator= (const EngineWriteRing&) = delete;

    // Adds a record; false when it does not fit in the room left (or at all:
    // a record may take at most a quarter of the ring).
    bool push (Kind kind, bool compiledOnly, const juce::String& name, double value, const void* payload = nullptr,
               size_t payloadSize = 0);

    // Hands every record added before the call to `apply`, in order, and
    // frees its room. False when another thread was draining (nothing done).
    template <typename Apply>
    bool drain (Apply&& apply) noexcept
    {
        if (draining.test_and_set (std::memory_order_acquire))
            return false;

        const auto end = written.load (std::memory_order_acquire);
        auto position = read.load (std::memory_order_relaxed);

        while (position != end)
        {
            Write write {};
            position = next (position, write);

            if (write.name != nullptr)
                apply (write);

            read.store (position, std::memory_order_release);
        }

        draining.clear (std::memory_order_release);
        return true;
    }

    bool isEmpty() const noexcept
    {
        return read.load (std::memory_order_acquire) == written.load (std::memory_order_acquire);
    }

private:
    struct Header
    {
        std::uint32_t size; // the whole record's bytes, a multiple of 8; 0 marks the rest of the ring as unused
        Kind kind;
        bool compiledOnly;
        std::uint32_t nameSize;
        std::uint64_t payloadSize;
        double value;
    };

    static constexpr size_t alignment = 8;

    // Reads the record at `position` (a running byte count) into `write`;
    // its name is null for a skipped end of the ring. Returns the next
    // record's position.
    size_t next (size_t position, Write& write) const noexcept;

    std::vector<char> bytes;
    juce::SpinLock pushLock;
    std::atomic<size_t> written { 0 };
    std::atomic<size_t> read { 0 };
    std::atomic_flag draining = ATOMIC_FLAG_INIT;
};
