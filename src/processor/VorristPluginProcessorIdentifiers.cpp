// The identifier drain: the records the widget-setting opcodes queued, into
// the widget trees, and changed values on to the host.

#include "VorristPluginProcessor.h"

#include "VorristUtilities.h"
#include "VorristWidgetData.h"

#include <cmath>
#include <vector>

namespace
{
namespace ids = VorristIdentifierIds;
using W = VorristWidgetData;

struct ValueReport
{
    juce::String channel;
    float value;
};

// The first child whose type is exactly the widget channel. Compared as
// text: an empty or unknown channel makes no identifier.
juce::ValueTree findTarget (const juce::ValueTree& root, const juce::String& widgetChannel)
{
    for (const auto& child : root)
        if (child.getType().toString() == widgetChannel)
            return child;

    return {};
}

int toInt (const juce::var& value)
{
    return VorristUtilities::truncateToInt (static_cast<double> (value));
}

// "r,g,b,a" from an array of numbers; empty when the value is no array.
juce::String getColourText (const juce::var& value)
{
    juce::StringArray parts;

    if (const auto* elements = value.getArray())
        for (const auto& element : *elements)
            parts.add (juce::String (toInt (element)));

    return parts.joinIntoString (",");
}

// A new number each time, so that the widget's listener runs.
void setRandom (juce::ValueTree& target, const juce::Identifier& name)
{
    W::setProperty (target, name, juce::Random::getSystemRandom().nextInt());
}

// Applies one record to its widget. Returns the widget when the record set
// its `value`, an invalid tree otherwise.
juce::ValueTree applyRecord (const juce::ValueTree& root, const IdentifierData& record)
{
    auto target = findTarget (root, record.widgetChannel);

    if (! target.isValid() || record.args.isVoid())
        return {};

    if (record.isText)
    {
        const auto text = record.args.toString();
        W::setCustomWidgetState (target, text.isEmpty() ? juce::String (" ") : text);

        if (text.contains ("populate"))
            setRandom (target, ids::update);

        return {};
    }

    const auto& name = record.identifier;

    // There is no such identifier.
    if (name.isEmpty())
        return {};

    if (name.containsIgnoreCase ("colour"))
    {
        const auto colourText = getColourText (record.args);

        if (name.containsChar (':'))
            W::setColourByNumber (colourText, target, name);
        else
            W::setProperty (target, juce::Identifier (name), W::getColourText (W::getColourFromText (colourText)));
    }
    else if (name == ids::populate.toString())
    {
        setRandom (target, ids::refreshfiles);
    }
    else if (name == "bounds")
    {
        const auto* values = record.args.getArray();

        if (values != nullptr && values->size() >= 4)
            W::setBounds (target, { toInt (values->getReference (0)), toInt (values->getReference (1)),
                                    toInt (values->getReference (2)), toInt (values->getReference (3)) });
    }
    else
    {
        W::setProperty (target, juce::Identifier (name), record.args);
    }

    return name == ids::value.toString() ? target : juce::ValueTree();
}
} // namespace

void VorristPluginProcessor::getIdentifierDataFromCsound()
{
    std::vector<ValueReport> reports;
    std::size_t dropped = 0;

    {
        const juce::ScopedLock lock (getCallbackLock());

        if (csound == nullptr)
            return;

        auto* const global = static_cast<VorristWidgetIdentifiers**> (csound->QueryGlobalVariable (VorristWidgetIdentifiers::globalName));

        if (global == nullptr || *global == nullptr)
            return;

        auto& queue = **global;
        const juce::ScopedLock queueLock (queue.lock);
        dropped = queue.takeDroppedCount();

        // Nothing stops the queue from being emptied.
        try
        {
            const auto reportToHost = VorristUtilities::truncateToInt (csound->GetControlChannel ("CSOUND_GESTURES")) == 1;

            for (const auto& record : queue.records)
            {
                const auto target = applyRecord (widgetTree, record);

                if (! target.isValid() || ! reportToHost)
                    continue;

                const auto* channels = W::getProperty (target, ids::channel).getArray();

                if (channels == nullptr || channels->isEmpty())
                    continue;

                const auto channel = channels->getReference (0).toString();
                int error = 0;
                const auto value = static_cast<float> (csound->GetControlChannel (channel.toRawUTF8(), &error));

                // A host parameter has no place for a value that is not a number.
                if (error == CSOUND_SUCCESS && std::isfinite (value))
                    reports.push_back ({ channel, value });
            }
        }
        catch (const std::exception& e)
        {
            logMessage ("The widget updates from the orchestra failed: " + juce::String::fromUTF8 (e.what()));
        }
        catch (...)
        {
            logMessage ("The widget updates from the orchestra failed");
        }

        queue.records.clear();
    }

    if (dropped > 0)
        logMessage (juce::String (static_cast<juce::int64> (dropped))
                    + " widget updates from the orchestra were dropped: nothing applied them in time");

    // The host hears of the changes after the locks are released.
    for (const auto& report : reports)
        for (auto* wrapper : vorristParameters)
            if (wrapper->hostParameter->channel == report.channel)
                wrapper->reportEngineValue (report.value, hostIsAbletonLive);
}
