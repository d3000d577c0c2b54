#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// One queued change of a widget identifier as the processor's drain applies
// it to the widget trees on the message thread.
struct IdentifierData
{
    // The identifier to change (`colour`, `bounds`, `value`, ...), or the
    // whole identifier text of a text record. A plain text until the drain
    // uses it: the framework's identifiers are pooled process-wide (a lock
    // and an allocation the engine's thread must not wait for) and may not
    // be empty.
    juce::String identifier;

    // The widget's first channel: the record applies to the child of the
    // widget tree whose type is exactly this text.
    juce::String widgetChannel;

    // args holds identifier text in widget-line syntax.
    bool isText = false;

    // The new value: numbers, strings, an array of them, or void for none.
    juce::var args;

    // Made by vorristSetValue: replaced in place by a newer value for the
    // same widget while it waits.
    bool isValueRecord = false;
};

// The identifier-update queue. The processor owns one for its whole life and
// publishes it to every engine as the Csound global `globalName`; an engine
// without a processor gets one from the first setter that needs it. The
// opcodes fill it under `lock`; the drain takes the records out (holding
// `lock` only to swap the slots) and applies them.
//
// Nothing may make the queue grow without bound on the engine's thread: it
// holds at most maxRecords records, and a record appended to a full queue
// pushes out the oldest one. Nor does a setter allocate once the queue has
// been in use for a while: records are kept in slots that keep their
// storage, the first ones reused after every drain, and the drain makes the
// message thread's records from them. A value for a widget finds the value
// record it replaces through an index of the waiting value records by their
// channel, made once at its full size, without looking at the others.
class WidgetIdentifiers
{
public:
    static constexpr const char* globalName = "vorristWidgetData";
    static constexpr std::size_t maxRecords = 4096;

    // One element of a list value.
    struct Element
    {
        bool isText = false;
        double number = 0.0;
        std::string text;
    };

    // A record as the setters write it: UTF-8 bytes and numbers.
    class Slot
    {
    public:
        void setNone() noexcept { shape = Shape::none; }
        void setNumber (double value) noexcept;
        void setInteger (int value) noexcept;
        void setText (const char* value);
        void startList() noexcept;
        void addNumber (double value);
        void addText (const char* value);

        std::string identifier, widgetChannel;
        bool isText = false, isValueRecord = false;

    private:
        friend class WidgetIdentifiers;
        enum class Shape { none, number, integer, text, list };

        Shape shape = Shape::none;
        double number = 0.0;
        std::string text;
        std::vector<Element> list; // the first listSize are the value's
        std::size_t listSize = 0;

        Element& nextElement();
        juce::var getArgs() const;
        void setArgs (const juce::var& args);
    };

    // Recursive. Always taken after the callback lock.
    juce::CriticalSection lock;

    // Whether anything applies the records (the processor's GUI mode, read
    // under the callback lock); unset means yes. When nothing does, the
    // setters queue nothing and only write their channels.
    std::function<bool()> isApplied;

    bool acceptsRecords() const { return ! isApplied || isApplied(); }

    // A new record at the back for the caller to fill while it holds `lock`,
    // its identifier and channel set and its value none; the oldest record
    // goes when the queue is full. overflowBegan is set when this began an
    // overflow: the first drop since the dropped count was last taken.
    Slot& appendSlot (const char* identifier, const char* widgetChannel, bool isText, bool& overflowBegan);

    // Appends the records in order. True when this began an overflow.
    bool append (std::initializer_list<IdentifierData> newRecords);

    // A value for the widget of widgetChannel: replaces the value of every
    // waiting value record of that widget, or is appended when none waits.
    // Records not made as value records are never replaced. Returns what
    // append returns (false when it replaced).
    bool setValue (const char* widgetChannel, double number);
    bool setValue (const char* widgetChannel, const char* text);
    bool setValue (const juce::String& widgetChannel, const juce::var& value);

    // Takes every record out, oldest first. Under `lock` it only swaps the
    // filled slots for the ones taken last time; the records are made from
    // them after `lock` is let go, so a setter never waits for that.
    std::deque<IdentifierData> takeRecords();

    // The records waiting, oldest first, left in place.
    std::vector<IdentifierData> copyRecords() const;

    std::size_t size() const;
    bool empty() const { return size() == 0; }

    // How many records were dropped since the last call; resets the count.
    std::size_t takeDroppedCount();

    // Removes every record (and forgets the dropped count).
    void clear();

private:
    Slot& slotAt (std::size_t index) { return slots[(first + index) % slots.size()]; }
    const Slot& slotAt (std::size_t index) const { return slots[(first + index) % slots.size()]; }
    static IdentifierData toRecord (const Slot& slot);
    template <typename Write>
    bool setValueWith (const char* widgetChannel, Write&& write);

    // The value records waiting, by channel: an open-addressing table of
    // each record's channel hash and number (records are numbered in the
    // order appended; the waiting ones are the last `count`). An entry of
    // an older generation is free; one of a record no longer waiting is
    // stale and taken again. Under `lock`.
    struct ValueEntry
    {
        std::uint32_t hash = 0;
        std::uint32_t generation = 0;
        std::uint64_t record = 0;
    };

    static constexpr std::size_t valueIndexSize = 2 * maxRecords;
    static std::uint32_t hashChannel (const char* channel) noexcept;
    bool isWaiting (std::uint64_t record) const noexcept { return record + count >= appended && record < appended; }
    void indexValueRecord (std::uint32_t hash, std::uint64_t record);
    void clearValueIndex() noexcept;

    std::vector<ValueEntry> valueIndex = std::vector<ValueEntry> (valueIndexSize);
    std::uint32_t indexGeneration = 1;
    std::size_t indexUsed = 0;
    std::uint64_t appended = 0;

    // A ring once full; until then the records are the first `count` slots.
    std::vector<Slot> slots;
    std::size_t first = 0, count = 0;
    std::size_t dropped = 0;

    // The slots the last take swapped out, read by the taker after it let
    // `lock` go; the setters get them back with the next take, their storage
    // kept. One taker at a time.
    std::vector<Slot> takenSlots;
    juce::CriticalSection takeLock;
};
