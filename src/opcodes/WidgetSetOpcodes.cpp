#include "WidgetSetOpcodes.h"

#include "FileUtilities.h"
#include "WidgetIdentifiers.h"

#include <cstring>

using namespace OpcodeSupport;

namespace
{
using Queue = WidgetIdentifiers;

const juce::String notEnoughArguments { "Not enough arguments\n" };

// The queue, made when the engine has none; null when the engine refuses
// the global.
Queue* getQueue (csnd::Csound* csound)
{
    return findOrCreateGlobal<Queue> (csound, Queue::globalName);
}

// The queue when anything applies it; null otherwise. The records are built
// only for a queue that takes them.
Queue* takesRecords (Queue* queue)
{
    return queue != nullptr && queue->acceptsRecords() ? queue : nullptr;
}

int truncated (const MYFLT* trigger)
{
    return FileUtilities::truncateToInt (*trigger);
}

// The trigger of the number forms and of vorristSetValue: 0 does nothing,
// any other value gets the queue, and only 1 acts.
bool actsOnTriggerOne (csnd::Csound* csound, const MYFLT* trigger, Queue*& queue)
{
    const auto value = truncated (trigger);

    if (value == 0)
        return false;

    queue = getQueue (csound);
    return value == 1;
}

bool holdsString (const STRINGDAT& argument)
{
    return argument.size > 0 && argument.data != nullptr;
}

// The text of a string argument as the engine's calls take it.
const char* nameOf (const STRINGDAT& argument)
{
    return holdsString (argument) ? argument.data : "";
}

STRINGDAT& stringAt (MYFLT* argument)
{
    return *reinterpret_cast<STRINGDAT*> (argument);
}

bool isStringArgument (csnd::Csound* csound, MYFLT* argument)
{
    const auto* const type = csound->get_csound()->GetTypeForArg (argument);
    return type != nullptr && type->varTypeName != nullptr && std::strcmp (type->varTypeName, "S") == 0;
}

void reportOverflow (csnd::Csound* csound)
{
    message (csound, "The widget-update queue holds " + juce::String (static_cast<int> (Queue::maxRecords))
                         + " records and nothing has applied them; the oldest ones are dropped");
}

// Appends the record of identifier, whose value `fill` writes into its
// slot. `tableNumber` is bracketed by `update` 1 and 0, so that the widget
// sees the flag set while its table changes. Nothing here allocates once the
// queue's slots are in use: the setters run every control period.
template <typename Fill>
void queueRecord (csnd::Csound* csound, Queue& queue, const STRINGDAT& channel, const STRINGDAT& identifier, bool isText,
                  const Fill& fill)
{
    const juce::ScopedLock lock (queue.lock);
    const auto* const name = nameOf (identifier);
    const auto* const widget = nameOf (channel);
    const auto bracketed = std::strcmp (name, "tableNumber") == 0;
    auto overflow = false;

    if (bracketed)
        queue.appendSlot ("update", widget, false, overflow).setInteger (1);

    fill (queue.appendSlot (name, widget, isText, overflow));

    if (bracketed)
        queue.appendSlot ("update", widget, false, overflow).setInteger (0);

    if (overflow)
        reportOverflow (csound);
}

// A text record: the identifier text goes to the widget-line parser.
void queueText (csnd::Csound* csound, Queue& queue, const STRINGDAT& channel, const STRINGDAT& identifier)
{
    queueRecord (csound, queue, channel, identifier, true, [&identifier] (Queue::Slot& slot) { slot.setText (nameOf (identifier)); });
}

// The string forms of vorristSet once they act, the channel at argument
// channelAt and the identifier after it: a text record when no string
// follows the identifier (or, with emptyIsText, when the identifier is
// empty); otherwise the record of the strings that follow.
template <typename Arguments>
void setStrings (csnd::Csound* csound, Arguments& arguments, uint32_t channelAt, uint32_t count, bool emptyIsText)
{
    auto* const queue = takesRecords (getQueue (csound));

    if (queue == nullptr)
        return;

    const auto& channel = arguments.str_data (static_cast<int> (channelAt));
    const auto& identifier = arguments.str_data (static_cast<int> (channelAt + 1));
    const auto firstValue = channelAt + 2;

    if (count <= firstValue || (emptyIsText && *nameOf (identifier) == 0))
        queueText (csound, *queue, channel, identifier);
    else
        queueRecord (csound, *queue, channel, identifier, false, [&] (Queue::Slot& slot)
                     {
                         slot.startList();

                         for (auto i = firstValue; i < count; ++i)
                             slot.addText (nameOf (arguments.str_data (static_cast<int> (i))));
                     });
}

// The number forms write the first value of `value` into the widget's
// control channel as well, whether or not anything applies the queue.
void writeValueChannel (csnd::Csound* csound, const STRINGDAT& channel, const STRINGDAT& identifier, const MYFLT* firstValue)
{
    if (firstValue == nullptr || ! holdsString (identifier) || std::strcmp (identifier.data, "value") != 0)
        return;

    if (auto* const number = findNumberChannel (csound, nameOf (channel), writeNumber))
        *number = *firstValue;
}

// The number forms of vorristSet once they act: without values after the
// identifier a text record; otherwise the record of the values getValues
// writes (only into a queue that takes it) and, for `value`, the first
// number into the widget's control channel.
template <typename GetValues>
void setValues (csnd::Csound* csound, Queue* queue, const STRINGDAT& channel, const STRINGDAT& identifier, bool hasValues,
                const GetValues& getValues, const MYFLT* firstNumber)
{
    if (! hasValues)
    {
        if (queue != nullptr)
            queueText (csound, *queue, channel, identifier);

        return;
    }

    if (queue != nullptr)
        queueRecord (csound, *queue, channel, identifier, false, getValues);

    writeValueChannel (csound, channel, identifier, firstNumber);
}

// vorristSetValue once its trigger lets it act: the channel first (a
// channel of the other kind is left alone), then the record.
void setValue (csnd::Csound* csound, Queue* queue, const STRINGDAT& channel, const MYFLT* number, const STRINGDAT* text,
               ChannelAccess textAccess)
{
    if (text != nullptr)
        writeTextChannel (csound, channel.data, nameOf (*text), textAccess);
    else if (auto* const target = findNumberChannel (csound, channel.data, writeNumber))
        *target = *number;

    if (takesRecords (queue) == nullptr)
        return;

    const auto overflow = text != nullptr ? queue->setValue (nameOf (channel), nameOf (*text))
                                          : queue->setValue (nameOf (channel), static_cast<double> (*number));

    if (overflow)
        reportOverflow (csound);
}
} // namespace

//==============================================================================
int SetVorristIdentifierITimeSArgs::setAttribute()
{
    return guarded (csound, this, true, [this]
    {
        // The row accepts a channel alone; there is no identifier to set.
        if (in_count() < 2)
            return initError (csound, notEnoughArguments);

        setStrings (csound, args, 0, in_count(), false);
        return OK;
    });
}

int SetVorristIdentifierITime::setAttribute()
{
    return guarded (csound, this, true, [this]
    {
        const auto hasValues = in_count() > 2;

        // The row takes arguments of any type: a string stays a string.
        const auto getValues = [this] (Queue::Slot& slot)
        {
            slot.startList();

            for (uint32_t i = 2; i < in_count(); ++i)
            {
                auto* const argument = args (static_cast<int> (i));

                if (isStringArgument (csound, argument))
                    slot.addText (nameOf (stringAt (argument)));
                else
                    slot.addNumber (static_cast<double> (*argument));
            }
        };

        const auto* const firstNumber = hasValues && ! isStringArgument (csound, args (2)) ? args (2) : nullptr;
        setValues (csound, takesRecords (getQueue (csound)), args.str_data (0), args.str_data (1), hasValues, getValues,
                   firstNumber);
        return OK;
    });
}

int SetVorristIdentifierSArgs::setAttribute()
{
    return guarded (csound, this, false, [this]
    {
        if (truncated (args (0)) == 0)
            return OK;

        if (in_count() < 3)
            return perfError (csound, this, notEnoughArguments);

        setStrings (csound, args, 1, in_count(), true);
        return OK;
    });
}

int SetVorristIdentifier::setAttribute()
{
    return guarded (csound, this, false, [this]
    {
        Queue* queue = nullptr;

        if (! actsOnTriggerOne (csound, args (0), queue))
            return OK;

        const auto hasValues = in_count() > 3;

        const auto getValues = [this] (Queue::Slot& slot)
        {
            slot.startList();

            for (uint32_t i = 3; i < in_count(); ++i)
                slot.addNumber (static_cast<double> (args[static_cast<int> (i)]));
        };

        setValues (csound, takesRecords (queue), args.str_data (1), args.str_data (2), hasValues, getValues,
                   hasValues ? args (3) : nullptr);
        return OK;
    });
}

int SetVorristIdentifierArray::setAttribute()
{
    return guarded (csound, this, false, [this]
    {
        Queue* queue = nullptr;

        if (! actsOnTriggerOne (csound, args (0), queue))
            return OK;

        // The array's elements along its first dimension, read in place.
        const auto& array = getArray (args (3));
        const auto size = getFirstSize (array);
        const auto element = [&array] (int index)
        {
            return reinterpret_cast<const MYFLT*> (reinterpret_cast<const char*> (array.data)
                                                   + static_cast<size_t> (index) * static_cast<size_t> (array.arrayMemberSize));
        };

        // An empty array gives a record without a value.
        const auto getValues = [&] (Queue::Slot& slot)
        {
            if (size == 0)
                return;

            slot.startList();

            for (int i = 0; i < size; ++i)
                slot.addNumber (static_cast<double> (*element (i)));
        };

        setValues (csound, takesRecords (queue), args.str_data (1), args.str_data (2), true, getValues,
                   size == 0 ? nullptr : element (0));
        return OK;
    });
}

//==============================================================================
int SetVorristValueIdentifierITime::setAttribute()
{
    return guarded (csound, this, true, [this]
    {
        if (holdsString (args.str_data (0)))
            setValue (csound, getQueue (csound), args.str_data (0), args (1), nullptr, readText);

        return OK;
    });
}

int SetVorristValueIdentifier::setAttribute()
{
    return guarded (csound, this, false, [this]
    {
        Queue* queue = nullptr;

        if (holdsString (args.str_data (0)) && actsOnTriggerOne (csound, args (2), queue))
            setValue (csound, queue, args.str_data (0), args (1), nullptr, writeText);

        return OK;
    });
}

int SetVorristValueIdentifierSArgsITime::setAttribute()
{
    return guarded (csound, this, true, [this]
    {
        if (holdsString (args.str_data (0)))
            setValue (csound, getQueue (csound), args.str_data (0), nullptr, &args.str_data (1), readText);

        return OK;
    });
}

int SetVorristValueIdentifierSArgs::setAttribute()
{
    return guarded (csound, this, false, [this]
    {
        Queue* queue = nullptr;

        if (holdsString (args.str_data (0)) && actsOnTriggerOne (csound, args (2), queue))
            setValue (csound, queue, args.str_data (0), nullptr, &args.str_data (1), writeText);

        return OK;
    });
}
