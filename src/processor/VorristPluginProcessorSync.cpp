// The GUI sync: the orchestra's channel values and ident-channel texts into
// the widget trees, and changed values on to the host.

#include "VorristPluginProcessor.h"

#include "EngineStringChannel.h"
#include "TextListItems.h"
#include "FileUtilities.h"
#include "WidgetData.h"
#include "WidgetTreeWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

struct HostReport
{
    juce::String channel;
    float value;
    bool tellHost;
};

// The widgets the sync reads under one hold of the callback lock.
constexpr int widgetsPerLock = 64;

// What the sync read for one widget under the lock: copies, applied to the
// widget's tree after the lock is released.
struct WidgetReading
{
    juce::ValueTree widget;
    std::vector<std::pair<juce::Identifier, juce::var>> values;
    std::optional<HostReport> report;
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
                reading.values.emplace_back (ids::value, toString (*text));

            return;
        }

        const auto value = readControlChannel (csound, channels[0]);

        if (! value.has_value() || ! differs (*value, widget, ids::value))
            return;

        // Stored as setNumProp stores it.
        reading.values.emplace_back (ids::value, static_cast<double> (*value));

        // A host parameter has no place for a value that is not a number.
        if (reportToHost && std::isfinite (*value))
            reading.report = HostReport { channels[0], *value, reportToHost };

        return;
    }

    const auto type = W::getStringProp (widget, ids::type);

    if (channels.size() != 2 || channels[0].isEmpty() || channels[1].isEmpty() || type == types::eventsequencer)
        return;

    const auto isPad = type == types::xypad;

    if (! isPad && ! type.contains ("range"))
        return;

    const auto first = readControlChannel (csound, channels[0]);
    const auto second = readControlChannel (csound, channels[1]);

    if (! first.has_value() || ! second.has_value())
        return;

    const auto& firstProperty = isPad ? ids::valuex : ids::minvalue;
    const auto& secondProperty = isPad ? ids::valuey : ids::maxvalue;

    if (differs (*first, widget, firstProperty) || differs (*second, widget, secondProperty))
    {
        reading.values.emplace_back (firstProperty, static_cast<double> (*first));
        reading.values.emplace_back (secondProperty, static_cast<double> (*second));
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
            if (const auto& report = reading.report)
                if (std::none_of (reports.begin(), reports.end(), [&report] (const HostReport& made)
                                  { return made.channel == report->channel; }))
                    reports.push_back (*report);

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

    // The host hears of the changes once the trees hold them. A value the
    // user is changing right now is the user's own: the editor's gesture
    // tells the host of it, and no second one is opened.
    for (const auto& report : reports)
    {
        for (auto* wrapper : vorristParameters)
        {
            if (wrapper->hostParameter->channel != report.channel || wrapper->hostParameter->sendsText())
                continue;

            if (report.tellHost && ! wrapper->isChangedByUser())
                wrapper->reportEngineValue (report.value);
        }
    }
}
