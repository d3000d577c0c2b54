// The GUI sync: the orchestra's channel values and ident-channel texts into
// the widget trees, and changed values on to the host.

#include "VorristPluginProcessor.h"

#include "EngineStringChannel.h"
#include "TextListItems.h"
#include "FileUtilities.h"
#include "WidgetData.h"
#include "WidgetTreeWriter.h"
#include "WidgetValueSlots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;

juce::String toString (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// A control channel's value, as the widgets keep numbers; none when the name
// belongs to a channel of another kind.
std::optional<float> readControlChannel (Csound& csound, const juce::String& name)
{
    int error = 0;
    const auto value = csound.GetControlChannel (name.toRawUTF8(), &error);

    if (error != CSOUND_SUCCESS)
        return std::nullopt;

    return static_cast<float> (value);
}

// Unchanged means equal as the widget keeps it; not-a-number never is.
bool differs (float channelValue, const juce::ValueTree& widget, const juce::Identifier& property)
{
    return ! (channelValue == W::getNumProp (widget, property));
}

// The channels synchronised as the widget's value: the first one of a
// widget array; else every element of a `channel` list; none without a list.
juce::StringArray getSyncedChannels (const juce::ValueTree& widget)
{
    const auto arrayChannels = W::getProperty (widget, ids::widgetarray);

    if (arrayChannels.isArray() && arrayChannels.size() > 0)
        return { W::getStringProp (widget, ids::channel) };

    juce::StringArray channels;

    if (const auto* names = W::getProperty (widget, ids::channel).getArray())
        for (const auto& name : *names)
            channels.add (name.toString());

    return channels;
}

// A value for the host: a number, or a text list's text.
struct HostReport
{
    juce::String channel;
    juce::var value;
};

// The widgets the sync reads under one hold of the callback lock.
constexpr int widgetsPerLock = 64;

// What the sync read for one widget under the lock: copies, applied to the
// widget's tree after the lock is released.
struct WidgetReading
{
    juce::ValueTree widget;
    std::vector<std::pair<juce::Identifier, juce::var>> values;
    std::vector<HostReport> reports;
    std::optional<juce::String> identText;
    bool endUpdate = false;

    bool hasWork() const { return ! values.empty() || identText.has_value() || endUpdate; }
};

void readValue (Csound& csound, const juce::ValueTree& widget, bool reportToHost, WidgetReading& reading)
{
    const auto channels = getSyncedChannels (widget);

    if (channels.size() == 1 && channels[0].isNotEmpty())
    {
        // A text list's channel is a string channel whatever its value holds.
        if (W::getProperty (widget, ids::value).isString() || TextListItems::isTextList (widget))
        {
            if (const auto text = EngineStringChannel::read (csound.GetCsound(), channels[0].toRawUTF8()))
            {
                const auto value = toString (*text);

                // The host sees a text list's item; the report finds it.
                if (reportToHost && value != W::getStringProp (widget, ids::value))
                    reading.reports.push_back ({ channels[0], value });

                reading.values.emplace_back (ids::value, value);
            }

            return;
        }

        const auto value = readControlChannel (csound, channels[0]);

        if (! value.has_value() || ! differs (*value, widget, ids::value))
            return;

        // Stored as setNumProp stores it.
        reading.values.emplace_back (ids::value, static_cast<double> (*value));

        if (reportToHost)
            reading.reports.push_back ({ channels[0], static_cast<double> (*value) });

        return;
    }

    if (channels.size() != 2 || channels[0].isEmpty() || channels[1].isEmpty())
        return;

    // A pair (an XY pad's x and y, a range slider's low and high), as its
    // value slots name its channels and properties.
    const auto slots = WidgetValueSlots::describe (widget);

    if (slots.size() != 2 || ! slots[0].isPairPart() || ! slots[1].isPairPart())
        return;

    std::optional<float> values[2];

    for (size_t part = 0; part < 2; ++part)
        if (! (values[part] = readControlChannel (csound, slots[part].channel)).has_value())
            return;

    if (! differs (*values[0], widget, slots[0].property) && ! differs (*values[1], widget, slots[1].property))
        return;

    for (size_t part = 0; part < 2; ++part)
    {
        const auto changed = differs (*values[part], widget, slots[part].property);
        reading.values.emplace_back (slots[part].property, static_cast<double> (*values[part]));

        if (reportToHost && changed)
            reading.reports.push_back ({ slots[part].channel, static_cast<double> (*values[part]) });
    }
}

// Takes a new text of the widget's ident channel once, and empties the
// channel unless the orchestra wrote another text since.
void readIdentChannel (Csound& csound, const juce::ValueTree& widget, WidgetReading& reading)
{
    const auto identChannel = W::getStringProp (widget, ids::identchannel);

    if (identChannel.isEmpty())
        return;

    const auto text = EngineStringChannel::read (csound.GetCsound(), identChannel.toRawUTF8());
    const auto message = text.has_value() ? toString (*text) : juce::String();

    if (message.isEmpty() || message == W::getStringProp (widget, ids::identchannelmessage))
    {
        reading.endUpdate = W::getNumProp (widget, ids::update) == 1.0f;
        return;
    }

    reading.identText = message;
    EngineStringChannel::clearIfUnchanged (csound.GetCsound(), identChannel.toRawUTF8(), *text);
}

// Applies an ident text as items of the widget's line. A text that names a
// table has the widget read its tables again, with `update` 1 and then 0.
void applyIdentText (const juce::ValueTree& widget, const juce::String& message, WidgetTreeWriter& writes)
{
    writes.edit (widget, [&message] (juce::ValueTree& copy) { W::setCustomWidgetState (copy, message); });

    if (message.contains ("tableNumber"))
    {
        writes.flush();
        writes.set (widget, ids::update, 1);
        writes.flush();
    }
    else if (message == ids::tofront.toString() + "()")
    {
        // A new number every time, so that the widget's listener runs.
        const auto previous = W::getProperty (widget, ids::tofront);
        auto next = juce::Random::getSystemRandom().nextInt();

        while (juce::var (next) == previous)
            next = juce::Random::getSystemRandom().nextInt();

        writes.set (widget, ids::tofront, next);
    }

    writes.set (widget, ids::update, 0);
}
} // namespace

std::vector<juce::ValueTree> VorristPluginProcessor::copyWidgetList (LockTurns& turns)
{
    std::vector<juce::ValueTree> widgets;

    for (int next = 0;;)
    {
        const LockTurns::Hold lock (turns);

        // Busy: the caller sees the refusal and leaves its work for later.
        if (! lock)
            return widgets;

        const auto count = widgetTree.getNumChildren();

        if (next >= count)
            return widgets;

        for (int copied = 0; next < count && copied < widgetsPerLock && ! (copied > 0 && lock.sliceUsed()); ++next, ++copied)
            widgets.push_back (widgetTree.getChild (next));
    }
}

void VorristPluginProcessor::getChannelDataFromCsound()
{
    std::vector<WidgetReading> readings;
    std::vector<HostReport> reports;
    auto reportToHost = false;

    // The message thread never waits for the lock: a busy lock ends the
    // reading, and what was read is applied.
    auto turns = LockTurns::tryOnly (getCallbackLock(), &lockRefusals);

    try
    {
        // What the engine holds is read in short holds of the lock (a few
        // widgets, and never longer than a slice), so that a large document
        // never keeps the audio thread waiting long; the count is read again
        // every time, as a reload may change the tree.
        for (int next = 0;;)
        {
            const LockTurns::Hold lock (turns);

            if (! lock)
                break;

            auto* const csound = getRunningCsound();

            if (csound == nullptr)
                return;

            if (next == 0)
                reportToHost = FileUtilities::truncateToInt (csound->GetControlChannel ("CSOUND_GESTURES")) == 1;

            const auto count = widgetTree.getNumChildren();

            if (next >= count)
                break;

            for (int read = 0; next < count && read < widgetsPerLock && ! (read > 0 && lock.sliceUsed()); ++next, ++read)
            {
                WidgetReading reading { widgetTree.getChild (next), {}, {}, {}, false };
                readValue (*csound, reading.widget, reportToHost, reading);
                readIdentChannel (*csound, reading.widget, reading);

                if (reading.hasWork())
                    readings.push_back (std::move (reading));
            }
        }

        // The trees change, and their widgets hear of it, outside the lock.
        // Writes that a busy lock held back go first, and what it holds
        // back now waits for the next sync.
        WidgetTreeWriter writes (turns);
        writes.queueFirst (std::move (unwrittenSyncWrites));

        for (const auto& reading : readings)
        {
            for (const auto& [property, value] : reading.values)
                writes.set (reading.widget, property, value);

            // Several widgets on one channel make one report.
            for (const auto& report : reading.reports)
                if (std::none_of (reports.begin(), reports.end(), [&report] (const HostReport& made)
                                  { return made.channel == report.channel; }))
                    reports.push_back (report);

            if (reading.identText.has_value())
                applyIdentText (reading.widget, *reading.identText, writes);
            else if (reading.endUpdate)
                writes.set (reading.widget, ids::update, 0);
        }

        if (! writes.flush())
            unwrittenSyncWrites = writes.takeUnwritten();
    }
    catch (const std::exception& e)
    {
        logMessage ("The widget update from the orchestra failed: " + juce::String::fromUTF8 (e.what()));
    }

    // The host hears of the changes once the trees hold them.
    for (const auto& report : reports)
        reportOrchestraValue (report.channel, report.value, false);
}

void VorristPluginProcessor::reportOrchestraValue (const juce::String& channel, const juce::var& value, bool leaveGestureOpen)
{
    for (auto* wrapper : vorristParameters)
    {
        auto& parameter = *wrapper->hostParameter;

        // A value the user is changing right now is the user's own: the
        // editor's gesture tells the host of it, and no second one opens.
        if (parameter.channel != channel || wrapper->isChangedByUser())
            continue;

        float number = 0.0f;

        if (parameter.sendsText())
        {
            const auto item = value.isString() ? parameter.findChoice (value.toString()) : 0;

            if (item < 1)
                continue;

            number = static_cast<float> (item);
        }
        else
        {
            // A host parameter has no place for a value that is not a number.
            number = value.isString() ? std::numeric_limits<float>::quiet_NaN() : static_cast<float> (static_cast<double> (value));

            if (! std::isfinite (number))
                continue;
        }

        // The host's own value, or the editor's, come back from the channel:
        // no gesture, the host has it already.
        if (number == parameter.getCurrentValue())
            continue;

        wrapper->reportEngineValue (number, leaveGestureOpen);
    }
}
