/*
 * Holds widget changes in a ring of reusable slots until they are collected. appendSlot() adds a
 * record, overwriting the oldest once maxRecords wait; setValueWith() first looks in a hash index
 * for value records of the channel that still wait and rewrites those instead. Records are
 * numbered by the running count appended, so the index can tell a waiting record from one that has
 * gone. takeRecords() swaps the filled slots out under lock and converts them afterwards, which
 * keeps writers waiting only briefly.
 */
#include "WidgetIdentifiers.h"

#include <cstring>
#include <utility>

//==============================================================================
void WidgetIdentifiers::Slot::setNumber (double value) noexcept
{
    shape = Shape::number;
    number = value;
}

void WidgetIdentifiers::Slot::setInteger (int value) noexcept
{
    shape = Shape::integer;
    number = value;
}

void WidgetIdentifiers::Slot::setText (const char* value)
{
    shape = Shape::text;
    text.assign (value != nullptr ? value : "");
}

void WidgetIdentifiers::Slot::startList() noexcept
{
    shape = Shape::list;
    listSize = 0;
}

WidgetIdentifiers::Element& WidgetIdentifiers::Slot::nextElement()
{
    // Elements past the value's keep their storage for a later record.
    if (listSize == list.size())
        list.emplace_back();

    return list[listSize++];
}

void WidgetIdentifiers::Slot::addNumber (double value)
{
    auto& element = nextElement();
    element.isText = false;
    element.number = value;
}

void WidgetIdentifiers::Slot::addText (const char* value)
{
    auto& element = nextElement();
    element.isText = true;
    element.text.assign (value != nullptr ? value : "");
}

juce::var WidgetIdentifiers::Slot::getArgs() const
{
    switch (shape)
    {
        case Shape::number: return number;
        case Shape::integer: return static_cast<int> (number);
        case Shape::text: return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
        case Shape::list:
        {
            juce::Array<juce::var> values;

            // Counts to listSize, not list.size(), which may include elements left from a longer
            // value.
            for (std::size_t i = 0; i < listSize; ++i)
            {
                const auto& element = list[i];

                if (element.isText)
                    values.add (juce::String::fromUTF8 (element.text.data(), static_cast<int> (element.text.size())));
                else
                    values.add (element.number);
            }

            return values;
        }
        case Shape::none:
        default: return {};
    }
}

void WidgetIdentifiers::Slot::setArgs (const juce::var& args)
{
    // Void is tested first, since the last branch would turn it into the number 0. A bool becomes
    // an integer: true is read back as 1. Inside a list each non-string becomes a double, so [1,
    // "a"] comes back as [1.0, "a"].
    if (args.isVoid() || args.isUndefined())
    {
        setNone();
    }
    else if (const auto* elements = args.getArray())
    {
        startList();

        for (const auto& element : *elements)
        {
            if (element.isString())
                addText (element.toString().toRawUTF8());
            else
                addNumber (static_cast<double> (element));
        }
    }
    else if (args.isString())
    {
        setText (args.toString().toRawUTF8());
    }
    else if (args.isInt() || args.isBool())
    {
        setInteger (static_cast<int> (args));
    }
    else
    {
        setNumber (static_cast<double> (args));
    }
}

//==============================================================================
WidgetIdentifiers::Slot& WidgetIdentifiers::appendSlot (const char* identifier, const char* widgetChannel, bool isText,
                                                        bool& overflowBegan)
{
    // Callers already hold lock, which the same thread may take again, and keep it while they fill
    // the slot returned; otherwise a reader could see a half-written record.
    const juce::ScopedLock sl (lock);
    Slot* slot = nullptr;

    if (count >= maxRecords)
    {
        // Full: the oldest record's slot takes the new one.
        overflowBegan = overflowBegan || dropped == 0;
        // overflowBegan is raised only by the first drop since the counter was last 0, so a long
        // overflow is announced once.
        ++dropped;
        slot = &slots[first];
        // With 4 slots and first at 1, the new record lands in slot 1 and the oldest is now in
        // slot 2.
        first = (first + 1) % slots.size();
    }
    else
    {
        // Not full: the records are the first `count` slots. Slots are made
        // only up to the most records ever waiting at once.
        if (count == slots.size())
            slots.emplace_back();

        // This index relies on first being 0 here: it moves only when the queue is full, and count
        // falls only where first is reset too.
        slot = &slots[count++];
    }

    // From here on the new record's number is appended - 1, and those waiting run from appended -
    // count up to it.
    ++appended;
    slot->identifier.assign (identifier != nullptr ? identifier : "");
    slot->widgetChannel.assign (widgetChannel != nullptr ? widgetChannel : "");
    slot->isText = isText;
    slot->isValueRecord = false;
    slot->setNone();
    return *slot;
}

std::uint32_t WidgetIdentifiers::hashChannel (const char* channel) noexcept
{
    // FNV-1a.
    std::uint32_t hash = 2166136261u;

    for (const auto* c = channel; *c != 0; ++c)
        hash = (hash ^ static_cast<unsigned char> (*c)) * 16777619u;

    return hash;
}

void WidgetIdentifiers::clearValueIndex() noexcept
{
    // Entries of an older generation count as free, so the table is emptied without walking it.
    ++indexGeneration;
    indexUsed = 0;
}

void WidgetIdentifiers::indexValueRecord (std::uint32_t hash, std::uint64_t record)
{
    // Entries of records no longer waiting pile up while the queue
    // overflows: made again from the waiting records (at most half the
    // table) now and then.
    if (indexUsed >= valueIndexSize / 4 * 3)
    {
        clearValueIndex();

        // The record being added is left out, since the loop below enters it. The call to itself
        // goes one level deep, because the rebuilt entries stay under the three-quarter limit.
        for (std::size_t i = 0; i < count; ++i)
            if (const auto& slot = slotAt (i); slot.isValueRecord && slot.identifier == "value" && appended - count + i != record)
                indexValueRecord (hashChannel (slot.widgetChannel.c_str()), appended - count + i);
    }

    constexpr auto mask = valueIndexSize - 1;
    static_assert ((valueIndexSize & mask) == 0);

    for (auto i = static_cast<std::size_t> (hash) & mask;; i = (i + 1) & mask)
    {
        auto& entry = valueIndex[i];
        const auto isFree = entry.generation != indexGeneration;

        // Taking over a gone record's entry leaves the probe chain unbroken; only a free entry
        // adds to indexUsed.
        if (isFree || ! isWaiting (entry.record))
        {
            if (isFree)
                ++indexUsed;

            entry = { hash, indexGeneration, record };
            return;
        }
    }
}

bool WidgetIdentifiers::append (std::initializer_list<IdentifierData> newRecords)
{
    const juce::ScopedLock sl (lock);
    auto overflowBegan = false;

    for (const auto& record : newRecords)
    {
        auto& slot = appendSlot (record.identifier.toRawUTF8(), record.widgetChannel.toRawUTF8(), record.isText, overflowBegan);
        slot.isValueRecord = record.isValueRecord;
        slot.setArgs (record.args);

        if (slot.isValueRecord && slot.identifier == "value")
            indexValueRecord (hashChannel (slot.widgetChannel.c_str()), appended - 1);
    }

    return overflowBegan;
}

template <typename Write>
bool WidgetIdentifiers::setValueWith (const char* widgetChannel, Write&& write)
{
    const juce::ScopedLock sl (lock);
    const auto* const channel = widgetChannel != nullptr ? widgetChannel : "";
    const auto hash = hashChannel (channel);
    auto replaced = false;

    // Every waiting value record of the channel, found through the index.
    constexpr auto mask = valueIndexSize - 1;

    // Ends at the first free entry, which exists because the table is never filled beyond three
    // quarters.
    for (auto i = static_cast<std::size_t> (hash) & mask; valueIndex[i].generation == indexGeneration; i = (i + 1) & mask)
    {
        const auto& entry = valueIndex[i];

        if (entry.hash != hash || ! isWaiting (entry.record))
            continue;

        // With appended 10 and count 4 the records waiting are 6 to 9; record 7 gives 7 + 4 - 10 =
        // 1, the second oldest.
        auto& slot = slotAt (static_cast<std::size_t> (entry.record + count - appended));

        // Different channels can share a hash, so the name decides. The search goes on after a
        // match, because append() can have queued several value records for a channel.
        if (slot.isValueRecord && slot.identifier == "value" && slot.widgetChannel == channel)
        {
            write (slot);
            replaced = true;
        }
    }

    if (replaced)
        return false;

    auto overflowBegan = false;
    auto& slot = appendSlot ("value", channel, false, overflowBegan);
    slot.isValueRecord = true;
    write (slot);
    indexValueRecord (hash, appended - 1);
    return overflowBegan;
}

bool WidgetIdentifiers::setValue (const char* widgetChannel, double number)
{
    return setValueWith (widgetChannel, [number] (Slot& slot) { slot.setNumber (number); });
}

bool WidgetIdentifiers::setValue (const char* widgetChannel, const char* text)
{
    return setValueWith (widgetChannel, [text] (Slot& slot) { slot.setText (text); });
}

bool WidgetIdentifiers::setValue (const juce::String& widgetChannel, const juce::var& value)
{
    return setValueWith (widgetChannel.toRawUTF8(), [&value] (Slot& slot) { slot.setArgs (value); });
}

//==============================================================================
IdentifierData WidgetIdentifiers::toRecord (const Slot& slot)
{
    return { juce::String::fromUTF8 (slot.identifier.data(), static_cast<int> (slot.identifier.size())),
             juce::String::fromUTF8 (slot.widgetChannel.data(), static_cast<int> (slot.widgetChannel.size())), slot.isText,
             slot.getArgs(), slot.isValueRecord };
}

std::deque<IdentifierData> WidgetIdentifiers::takeRecords()
{
    // takeLock is held to the end, because takenSlots is read after lock is released and a second
    // taker would swap it back. It is taken before lock, an order to keep.
    const juce::ScopedLock taking (takeLock);
    std::size_t takenFirst = 0, takenCount = 0;

    {
        // The next records go into the slots taken last time, whose storage
        // has been in use already.
        const juce::ScopedLock sl (lock);
        std::swap (slots, takenSlots);
        takenFirst = std::exchange (first, 0);
        takenCount = std::exchange (count, 0);
        clearValueIndex();
    }

    std::deque<IdentifierData> taken;

    // Oldest first: with 4 slots, takenFirst 3 and takenCount 4 the order is 3, 0, 1, 2.
    for (std::size_t i = 0; i < takenCount; ++i)
        taken.push_back (toRecord (takenSlots[(takenFirst + i) % takenSlots.size()]));

    return taken;
}

std::vector<IdentifierData> WidgetIdentifiers::copyRecords() const
{
    const juce::ScopedLock sl (lock);
    std::vector<IdentifierData> copies;
    copies.reserve (count);

    for (std::size_t i = 0; i < count; ++i)
        copies.push_back (toRecord (slotAt (i)));

    return copies;
}

std::size_t WidgetIdentifiers::size() const
{
    const juce::ScopedLock sl (lock);
    return count;
}

std::size_t WidgetIdentifiers::takeDroppedCount()
{
    const juce::ScopedLock sl (lock);
    const auto taken = dropped;
    dropped = 0;
    return taken;
}

void WidgetIdentifiers::clear()
{
    const juce::ScopedLock sl (lock);
    // Slots keep their storage, and appended runs on so that numbers of old records are not given
    // out again.
    first = 0;
    count = 0;
    dropped = 0;
    clearValueIndex();
}
