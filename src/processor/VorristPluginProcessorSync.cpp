// The GUI sync: the orchestra's channel values and ident-channel texts into
// the widget trees, and changed values on to the host.

#include "VorristPluginProcessor.h"

#include "EngineStringChannel.h"
#include "TextListItems.h"
#include "VorristUtilities.h"
#include "VorristWidgetData.h"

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
using W = VorristWidgetData;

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
};

void syncValue (Csound& csound, juce::ValueTree widget, bool reportToHost, std::vector<HostReport>& reports)
{
    const auto channels = getSyncedChannels (widget);

    if (channels.size() == 1 && channels[0].isNotEmpty())
    {
        // A text list's channel is a string channel whatever its value holds.
        if (W::getProperty (widget, ids::value).isString() || TextListItems::isTextList (widget))
        {
            if (const auto text = EngineStringChannel::read (csound.GetCsound(), channels[0].toRawUTF8()))
                W::setProperty (widget, ids::value, toString (*text));

            return;
        }

        const auto value = readControlChannel (csound, channels[0]);

        if (! value.has_value() || ! differs (*value, widget, ids::value))
            return;

        W::setNumProp (widget, ids::value, *value);

        // A host parameter has no place for a value that is not a number.
        // Several widgets on one channel make one report.
        if (reportToHost && std::isfinite (*value))
        {
            const auto same = std::find_if (reports.begin(), reports.end(), [&channels] (const HostReport& report)
                                            { return report.channel == channels[0]; });

            if (same == reports.end())
                reports.push_back ({ channels[0], *value });
        }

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
        W::setNumProp (widget, firstProperty, *first);
        W::setNumProp (widget, secondProperty, *second);
    }
}

// Applies a new text of the widget's ident channel once, as items of its
// widget line, and empties the channel.
void syncIdentChannel (Csound& csound, juce::ValueTree widget)
{
    const auto identChannel = W::getStringProp (widget, ids::identchannel);

    if (identChannel.isEmpty())
        return;

    const auto text = EngineStringChannel::read (csound.GetCsound(), identChannel.toRawUTF8());
    const auto message = text.has_value() ? toString (*text) : juce::String();

    if (message.isEmpty() || message == W::getStringProp (widget, ids::identchannelmessage))
    {
        if (W::getNumProp (widget, ids::update) == 1.0f)
            W::setProperty (widget, ids::update, 0);

        return;
    }

    W::setCustomWidgetState (widget, message);

    if (message.contains ("tableNumber"))
    {
        W::setProperty (widget, ids::update, 1);
    }
    else if (message == ids::tofront.toString() + "()")
    {
        // A new number every time, so that the widget's listener runs.
        const auto previous = W::getProperty (widget, ids::tofront);
        auto next = juce::Random::getSystemRandom().nextInt();

        while (juce::var (next) == previous)
            next = juce::Random::getSystemRandom().nextInt();

        W::setProperty (widget, ids::tofront, next);
    }

    EngineStringChannel::clearIfUnchanged (csound.GetCsound(), identChannel.toRawUTF8(), *text);
    W::setProperty (widget, ids::update, 0);
}
} // namespace

void VorristPluginProcessor::getChannelDataFromCsound()
{
    std::vector<HostReport> reports;

    try
    {
        const juce::ScopedLock lock (getCallbackLock());

        if (csound == nullptr)
            return;

        const auto reportToHost = VorristUtilities::truncateToInt (csound->GetControlChannel ("CSOUND_GESTURES")) == 1;

        // The count is read again for every widget: an applied ident text may
        // change the tree.
        for (int i = 0; i < widgetTree.getNumChildren(); ++i)
        {
            const auto widget = widgetTree.getChild (i);
            syncValue (*csound, widget, reportToHost, reports);
            syncIdentChannel (*csound, widget);
        }
    }
    catch (const std::exception& e)
    {
        logMessage ("The widget update from the orchestra failed: " + juce::String::fromUTF8 (e.what()));
    }

    // The host hears of the changes after the lock is released.
    for (const auto& report : reports)
        for (auto* wrapper : vorristParameters)
            if (wrapper->hostParameter->channel == report.channel)
                wrapper->reportEngineValue (report.value);
}
