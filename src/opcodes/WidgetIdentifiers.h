#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>

// One queued change of a widget identifier: written by the widget-setting
// opcodes on the engine's thread, applied to the widget trees by the
// processor's drain on the message thread.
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
// opcodes fill it under `lock`; the drain holds the processor's callback lock
// and then `lock` while it takes the records out, and applies them once both
// are released.
//
// Nothing may make the queue grow without bound on the engine's thread: it
// holds at most maxRecords records, and a record appended to a full queue
// pushes out the oldest one.
class WidgetIdentifiers
{
public:
    static constexpr const char* globalName = "vorristWidgetData";
    static constexpr std::size_t maxRecords = 4096;

    // Recursive. Always taken after the callback lock.
    juce::CriticalSection lock;

    // The records in the order they were appended. Read, changed and emptied
    // only under `lock`.
    std::deque<IdentifierData> records;

    // Whether anything applies the records (the processor's GUI mode, read
    // under the callback lock); unset means yes. When nothing does, the
    // setters queue nothing and only write their channels.
    std::function<bool()> isApplied;

    bool acceptsRecords() const { return ! isApplied || isApplied(); }

    // Appends the records in order, under the lock, dropping the oldest ones
    // that no longer fit. True when this began an overflow: the first drop
    // since the dropped count was last taken.
    bool append (std::initializer_list<IdentifierData> newRecords)
    {
        const juce::ScopedLock sl (lock);
        const auto wasDropping = dropped > 0;

        for (const auto& record : newRecords)
        {
            if (records.size() >= maxRecords)
            {
                records.pop_front();
                ++dropped;
            }

            records.push_back (record);
        }

        return ! wasDropping && dropped > 0;
    }

    // A value for the widget of widgetChannel: replaces the value of every
    // waiting value record of that widget, or is appended when none waits.
    // Records not made as value records are never replaced. Returns what
    // append returns (false when it replaced).
    bool setValue (const juce::String& widgetChannel, const juce::var& value)
    {
        const juce::ScopedLock sl (lock);
        auto replaced = false;

        for (auto& record : records)
        {
            if (record.isValueRecord && record.identifier == "value" && record.widgetChannel == widgetChannel)
            {
                record.args = value;
                replaced = true;
            }
        }

        if (replaced)
            return false;

        return append ({ { "value", widgetChannel, false, value, true } });
    }

    // How many records were dropped since the last call; resets the count.
    std::size_t takeDroppedCount()
    {
        const juce::ScopedLock sl (lock);
        const auto count = dropped;
        dropped = 0;
        return count;
    }

    // Removes every record (and forgets the dropped count).
    void clear()
    {
        const juce::ScopedLock sl (lock);
        records.clear();
        dropped = 0;
    }

private:
    std::size_t dropped = 0;
};
