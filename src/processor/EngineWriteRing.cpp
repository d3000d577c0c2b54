/*
 * Packs engine writes into a byte array as variable-length records and unpacks them for the drain.
 * push lays header, name and payload end to end and makes them visible by advancing written last;
 * next decodes the record at a position, and drain then advances read to free its bytes. Both
 * counts run on past the ring's end and are reduced modulo the capacity only to find a byte, so
 * their difference is the bytes in use.
 */
#include "EngineWriteRing.h"

#include <cstring>

namespace
{
size_t roundUp (size_t size, size_t alignment) { return (size + alignment - 1) / alignment * alignment; }
} // namespace

EngineWriteRing::EngineWriteRing (size_t capacityBytes)
    : bytes (roundUp (juce::jmax (capacityBytes, sizeof (Header) * 16), alignment))
{
}

bool EngineWriteRing::push (Kind kind, bool compiledOnly, const juce::String& name, double value, const void* payload,
                            size_t payloadSize)
{
    const auto* const nameBytes = name.toRawUTF8();
    const auto nameSize = std::strlen (nameBytes);
    const auto capacity = bytes.size();
    // The two extra bytes are the zero bytes after name and payload. With a 40-byte Header, a
    // 4-byte name and a 5-byte payload, 51 bytes round up to 56.
    const auto total = roundUp (sizeof (Header) + nameSize + 1 + payloadSize + 1, alignment);

    if (total > capacity / 4)
        return false;

    const juce::SpinLock::ScopedLockType lock (pushLock);

    // Said before the ticket is taken: a drainer that sees a later write
    // made elsewhere sees this record either published or being added.
    unpublished.store (tickets.load());

    // Clears the mark on each way out, a full ring included. Declared after the lock, it is
    // destroyed before the lock is released, so it cannot wipe the mark of the next adder.
    struct Published
    {
        std::atomic<std::uint64_t>& unpublished;
        ~Published() { unpublished.store (~std::uint64_t (0)); }
    } const published { unpublished };

    auto position = written.load (std::memory_order_relaxed);
    const auto offset = position % capacity;
    const auto tail = capacity - offset;
    // A record is kept in one piece. With capacity 1024, offset 1000 and total 56, the 24 bytes
    // left are skipped and 80 must be free.
    const auto skip = tail < total ? tail : 0;

    if (position + skip + total - read.load (std::memory_order_acquire) > capacity)
        return false;

    if (skip > 0)
    {
        // The record goes to the ring's start; the end left is marked unused.
        if (skip >= sizeof (Header))
        {
            Header marker {};
            std::memcpy (bytes.data() + offset, &marker, sizeof (marker));
        }

        position += skip;
    }

    auto* const record = bytes.data() + position % capacity;
    Header header {};
    header.size = static_cast<std::uint32_t> (total);
    header.kind = kind;
    header.compiledOnly = compiledOnly;
    header.nameSize = static_cast<std::uint32_t> (nameSize);
    header.payloadSize = payloadSize;
    header.value = value;
    header.ticket = takeTicket();
    std::memcpy (record, &header, sizeof (header));

    auto* text = record + sizeof (header);
    std::memcpy (text, nameBytes, nameSize);
    text[nameSize] = '\0';
    text += nameSize + 1;

    if (payloadSize > 0)
        std::memcpy (text, payload, payloadSize);

    text[payloadSize] = '\0';

    // Stored after all bytes are in place, so a drain that sees the new count finds a complete
    // record.
    written.store (position + total);
    return true;
}

size_t EngineWriteRing::next (size_t position, Write& write) const noexcept
{
    const auto capacity = bytes.size();
    const auto offset = position % capacity;
    const auto tail = capacity - offset;
    write.name = nullptr;

    // An end too short for a Header carries no marker, so its size alone tells that push skipped
    // it.
    if (tail < sizeof (Header))
        return position + tail;

    Header header {};
    std::memcpy (&header, bytes.data() + offset, sizeof (header));

    if (header.size == 0)
        return position + tail;

    const auto* const text = bytes.data() + offset + sizeof (header);
    write.kind = header.kind;
    write.compiledOnly = header.compiledOnly;
    write.value = header.value;
    // These pointers lead into the ring, so they hold only until the drain frees the record. The
    // payload follows the name's zero byte directly and may lie at any alignment.
    write.name = text;
    write.payload = text + header.nameSize + 1;
    write.payloadSize = static_cast<size_t> (header.payloadSize);
    write.ticket = header.ticket;
    return position + header.size;
}
