/*
 * Carries out the script calls that change a widget: one group queues an attribute change, the
 * other writes a channel's value and queues it too. Each setAttribute() runs inside guarded(),
 * tests its trigger if it has one, reads its arguments and ends in submit() or setValue(). Both
 * use the engine's queue, found through getQueue(), and leave the record out when no queue accepts
 * it; a control channel that is due a value is written regardless.
 */
#include "VorristWidgetSetOpcodes.h"

#include "VorristUtilities.h"
#include "VorristWidgetIdentifiers.h"

#include <cstring>

using namespace VorristOpcodeSupport;

namespace
{
using Queue = VorristWidgetIdentifiers;

const juce::String tableNumber { "tableNumber" };
const juce::String valueIdentifier { "value" };
const juce::String notEnoughArguments { "Not enough arguments\n" };

Queue* getQueue (csnd::Csound* csound)
{
    return findOrCreateGlobal<Queue> (csound, Queue::globalName);
}

// The fraction is dropped: 0.9 counts as 0 and does nothing, 1.7 counts as 1.
int truncated (const MYFLT* trigger)
{
    return VorristUtilities::truncateToInt (*trigger);
}

// Asks the engine for the type it recorded with the argument. An argument without a known type
// counts as a number.
bool isStringArgument (csnd::Csound* csound, MYFLT* argument)
{
    const auto* const type = csound->get_csound()->GetTypeForArg (argument);
    return type != nullptr && type->varTypeName != nullptr && std::strcmp (type->varTypeName, "S") == 0;
}

// Only for an argument isStringArgument() has said yes to: the pointer is read as a string record,
// which a number is not.
juce::var textOf (MYFLT* argument)
{
    return getText (*reinterpret_cast<STRINGDAT*> (argument));
}

void reportOverflow (csnd::Csound* csound)
{
    message (csound, "The widget-update queue holds " + juce::String (static_cast<int> (Queue::maxRecords))
                         + " records and nothing has applied them; the oldest ones are dropped");
}

// Appends the record; `tableNumber` is bracketed by `update` 1 and 0, so
// that the widget sees the flag set while its table changes.
void queueRecord (csnd::Csound* csound, Queue& queue, const IdentifierData& record)
{
    auto overflow = false;

    if (record.identifier == tableNumber)
        overflow = queue.append ({ { "update", record.widgetChannel, false, 1, false },
                                   record,
                                   { "update", record.widgetChannel, false, 0, false } });
    else
        overflow = queue.append ({ record });

    if (overflow)
        reportOverflow (csound);
}

// A lone string is both the identifier and the argument; isText marks it, which also keeps
// writeFirstValue() away from it.
IdentifierData makeTextRecord (const juce::String& widgetChannel, const juce::String& text)
{
    return { text, widgetChannel, true, text, false };
}

IdentifierData makeRecord (const juce::String& widgetChannel, const juce::String& identifier, juce::var values)
{
    return { identifier, widgetChannel, false, std::move (values), false };
}

// The numbers of the number forms: writes the first value of `value` into
// the widget's control channel. A value that is no number writes nothing.
void writeFirstValue (csnd::Csound* csound, const IdentifierData& record)
{
    if (record.isText || record.identifier != valueIdentifier)
        return;

    const auto* const values = record.args.getArray();

    // Without the type test a text would be converted, and "abc" would set the channel to 0.
    if (values == nullptr || values->isEmpty() || ! (values->getReference (0).isDouble() || values->getReference (0).isInt()))
        return;

    if (auto* const channel = findNumberChannel (csound, record.widgetChannel.toRawUTF8(), writeNumber))
        *channel = static_cast<double> (values->getReference (0));
}

// Tells submit() whether a "value" change also goes to the control channel.
enum class Form
{
    numbers,
    strings
};

// Queues the record while anything applies the queue; the number forms also
// write the value channel, in every mode.
int submit (csnd::Csound* csound, Queue* queue, const IdentifierData& record, Form form)
{
    // With nothing to apply records they are left out, so the queue does not fill up; the call
    // still succeeds.
    if (queue != nullptr && queue->acceptsRecords())
        queueRecord (csound, *queue, record);

    if (form == Form::numbers)
        writeFirstValue (csound, record);

    return OK;
}

// vorristSetValue once the trigger has let it act: the channel first, then
// the record.
void setValue (csnd::Csound* csound, Queue* queue, const STRINGDAT& channel, const juce::var& value, ChannelAccess textAccess)
{
    const auto name = getBytes (channel);

    // Text goes to a text channel and the rest to a number channel. If no number channel is found,
    // the value can still be queued. The forms run at initialisation pass readText as textAccess,
    // the triggered ones writeText.
    if (value.isString())
        writeTextChannel (csound, name.c_str(), value.toString().toStdString(), textAccess);
    else if (auto* const number = findNumberChannel (csound, name.c_str(), writeNumber))
        *number = static_cast<double> (value);

    if (queue == nullptr || ! queue->acceptsRecords())
        return;

    if (queue->setValue (juce::String::fromUTF8 (name.c_str()), value))
        reportOverflow (csound);
}

// A string argument may have no data yet; the value forms then return OK without touching channel
// or queue.
bool holdsString (const STRINGDAT& argument)
{
    return argument.size > 0 && argument.data != nullptr;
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

        auto* const queue = getQueue (csound);
        const auto widgetChannel = getText (args.str_data (0));
        const auto identifier = getText (args.str_data (1));

        // vorristSet "gain", "visible(0)" gives one text record; a third string makes the second
        // the identifier and starts the list of values.
        if (in_count() == 2)
            return submit (csound, queue, makeTextRecord (widgetChannel, identifier), Form::strings);

        juce::Array<juce::var> values;

        for (uint32_t i = 2; i < in_count(); ++i)
            values.add (getText (args.str_data (static_cast<int> (i))));

        return submit (csound, queue, makeRecord (widgetChannel, identifier, values), Form::strings);
    });
}

int SetVorristIdentifierITime::setAttribute()
{
    return guarded (csound, this, true, [this]
    {
        auto* const queue = getQueue (csound);
        const auto widgetChannel = getText (args.str_data (0));
        const auto identifier = getText (args.str_data (1));

        if (in_count() <= 2)
            return submit (csound, queue, makeTextRecord (widgetChannel, identifier), Form::numbers);

        // The row takes arguments of any type: a string stays a string.
        juce::Array<juce::var> values;

        // Types are tested one by one because a list may mix them: "value", 0.5, "x" gives the
        // list [0.5, "x"], and submit() then writes 0.5 to the widget's channel.
        for (uint32_t i = 2; i < in_count(); ++i)
        {
            auto* const argument = args (static_cast<int> (i));

            if (isStringArgument (csound, argument))
                values.add (textOf (argument));
            else
                values.add (static_cast<double> (*argument));
        }

        return submit (csound, queue, makeRecord (widgetChannel, identifier, values), Form::numbers);
    });
}

int SetVorristIdentifierSArgs::setAttribute()
{
    return guarded (csound, this, false, [this]
    {
        // Any trigger but 0 acts here, so 2 or -1 does as well, unlike in SetVorristIdentifier.
        // The test comes before the count of arguments, so a short call raises its error only once
        // triggered.
        if (truncated (args (0)) == 0)
            return OK;

        if (in_count() < 3)
            return perfError (csound, this, notEnoughArguments);

        auto* const queue = getQueue (csound);
        const auto widgetChannel = getText (args.str_data (1));
        const auto identifier = getText (args.str_data (2));

        // An empty identifier leads to a text record even when values follow; the values are then
        // ignored.
        if (in_count() == 3 || identifier.isEmpty())
            return submit (csound, queue, makeTextRecord (widgetChannel, identifier), Form::strings);

        juce::Array<juce::var> values;

        for (uint32_t i = 3; i < in_count(); ++i)
            values.add (getText (args.str_data (static_cast<int> (i))));

        return submit (csound, queue, makeRecord (widgetChannel, identifier, values), Form::strings);
    });
}

int SetVorristIdentifier::setAttribute()
{
    return guarded (csound, this, false, [this]
    {
        const auto trigger = truncated (args (0));

        if (trigger == 0)
            return OK;

        auto* const queue = getQueue (csound);

        // Only a trigger of exactly 1 after truncation queues a change. For 2 or -1 the queue is
        // looked up and nothing else happens.
        if (trigger != 1)
            return OK;

        const auto widgetChannel = getText (args.str_data (1));
        const auto identifier = getText (args.str_data (2));

        if (in_count() <= 3)
            return submit (csound, queue, makeTextRecord (widgetChannel, identifier), Form::numbers);

        juce::Array<juce::var> values;

        for (uint32_t i = 3; i < in_count(); ++i)
            values.add (static_cast<double> (args[static_cast<int> (i)]));

        return submit (csound, queue, makeRecord (widgetChannel, identifier, values), Form::numbers);
    });
}

int SetVorristIdentifierArray::setAttribute()
{
    return guarded (csound, this, false, [this]
    {
        const auto trigger = truncated (args (0));

        if (trigger == 0)
            return OK;

        auto* const queue = getQueue (csound);

        if (trigger != 1)
            return OK;

        juce::var values;

        // An empty array leaves values void instead of an empty list: the record goes to submit()
        // with no arguments and writeFirstValue() finds nothing to write.
        if (const auto numbers = getNumbers (getArray (args (3))); ! numbers.empty())
        {
            juce::Array<juce::var> elements;

            for (const auto number : numbers)
                elements.add (number);

            values = elements;
        }

        return submit (csound, queue, makeRecord (getText (args.str_data (1)), getText (args.str_data (2)), values),
                       Form::numbers);
    });
}

//==============================================================================
int SetVorristValueIdentifierITime::setAttribute()
{
    return guarded (csound, this, true, [this]
    {
        if (holdsString (args.str_data (0)))
            setValue (csound, getQueue (csound), args.str_data (0), static_cast<double> (args[1]), readText);

        return OK;
    });
}

int SetVorristValueIdentifier::setAttribute()
{
    return guarded (csound, this, false, [this]
    {
        // The trigger is the last argument and defaults to 1 in row 33 ("SkP"), so a call without
        // it acts in every control period.
        const auto trigger = truncated (args (2));

        if (trigger == 0 || ! holdsString (args.str_data (0)))
            return OK;

        auto* const queue = getQueue (csound);

        if (trigger == 1)
            setValue (csound, queue, args.str_data (0), static_cast<double> (args[1]), writeText);

        return OK;
    });
}

int SetVorristValueIdentifierSArgsITime::setAttribute()
{
    return guarded (csound, this, true, [this]
    {
        // The text itself is the value, so setValue() takes its text-channel branch, even for
        // "0.5".
        if (holdsString (args.str_data (0)))
            setValue (csound, getQueue (csound), args.str_data (0), getText (args.str_data (1)), readText);

        return OK;
    });
}

int SetVorristValueIdentifierSArgs::setAttribute()
{
    return guarded (csound, this, false, [this]
    {
        // Row 35 ("SSk") has no default for the trigger, so the script has to pass one.
        const auto trigger = truncated (args (2));

        if (trigger == 0 || ! holdsString (args.str_data (0)))
            return OK;

        auto* const queue = getQueue (csound);

        if (trigger == 1)
            setValue (csound, queue, args.str_data (0), getText (args.str_data (1)), writeText);

        return OK;
    });
}
