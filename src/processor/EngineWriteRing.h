#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// Writes into the engine that wait for the thread running its control
// periods: channel values, channel texts, score lines and table contents,
// kept as plain records in a byte ring made once. Any thread may add a record
// (adders take a small lock of their own, which the draining thread never
// touches); one thread at a time drains, and the drainer never waits: a
// drain that finds another under way does nothing.
//
// Every write into the engine, in the ring or not (a host parameter's value
// waits in the parameter), takes a ticket of one count when it is made; a
// record's ticket is taken as it is added, so the ring holds its records in
// the order of their tickets. The drainer merges what waits elsewhere by the
// tickets.
class EngineWriteRing
{
public:
    enum class Kind : std::uint8_t
    {
        controlChannel,
        stringChannel,
        scoreLine,
        table,
        handedText, // a string channel's new storage, handed over by pointer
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
        std::uint64_t ticket;
    };

    explicit EngineWriteRing (size_t capacityBytes = 1 << 20);

    EngineWriteRing (const EngineWriteRing&) = delete;
    EngineWriteRing& operator= (const EngineWriteRing&) = delete;

    // Adds a record; false when it does not fit in the room left (or at all:
    // a record may take at most a quarter of the ring).
    bool push (Kind kind, bool compiledOnly, const juce::String& name, double value, const void* payload = nullptr,
               size_t payloadSize = 0);

    // A ticket for a write made outside the ring: later than every record
    // added before, earlier than every one added after.
    std::uint64_t takeTicket() noexcept { return tickets.fetch_add (1); }

    // The ticket the next write will take.
    std::uint64_t nextTicket() const noexcept { return tickets.load(); }

    // No record with a ticket from this one on is visible to a drain yet: the
    // ticket of a record being added, or none (the largest ticket). A drainer
    // that has seen a write made elsewhere (with a later ticket) asks after
    // it, and holds that write back when a record before it is not visible.
    std::uint64_t firstUnpublishedTicket() const noexcept { return unpublished.load(); }

    // Hands every record added before the call to `apply`, in order, and
    // frees its room. An `apply` that returns bool may stop the drain: false
    // leaves that record and the ones after it for the next drain. False when
    // another thread was draining (nothing done) or the drain was stopped.
    template <typename Apply>
    bool drain (Apply&& apply) noexcept
    {
        if (draining.test_and_set (std::memory_order_acquire))
            return false;

        const auto end = written.load();
        auto position = read.load (std::memory_order_relaxed);
        auto whole = true;

        while (position != end)
        {
            Write write {};
            const auto after = next (position, write);

            if (write.name != nullptr)
            {
                if constexpr (std::is_same_v<decltype (apply (write)), bool>)
                {
                    if (! apply (write))
                    {
                        whole = false;
                        break;
                    }
                }
                else
                {
                    apply (write);
                }
            }

            position = after;
            read.store (position, std::memory_order_release);
        }

        draining.clear (std::memory_order_release);
        return whole;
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
        std::uint64_t ticket;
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
    std::atomic<std::uint64_t> tickets { 1 };
    std::atomic<std::uint64_t> unpublished { ~std::uint64_t (0) };
    std::atomic_flag draining = ATOMIC_FLAG_INIT;
};
