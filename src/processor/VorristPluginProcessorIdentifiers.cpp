// The identifier drain: the records the widget-setting opcodes queued, into
// the widget trees, and changed values on to the host.

#include "VorristPluginProcessor.h"

#include "FileUtilities.h"
#include "WidgetData.h"
#include "WidgetTreeWriter.h"
#include "WidgetValueSlots.h"
#include "EngineStringChannel.h"

#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

struct ValueReport
{
    juce::String channel;
    bool isText;
};

int toInt (const juce::var& value)
{
    return FileUtilities::truncateToInt (static_cast<double> (value));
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
void setRandom (WidgetTreeWriter& writes, const juce::ValueTree& target, const juce::Identifier& name)
{
    writes.set (target, name, juce::Random::getSystemRandom().nextInt());
}

// Applies one record to its widget. True when the record set its `value`.
// A value goes to the property of the value slot its channel names.
bool applyRecord (const juce::ValueTree& target, const IdentifierData& record, WidgetTreeWriter& writes,
                  const juce::Identifier& valueProperty)
{
    if (! target.isValid() || record.args.isVoid())
        return false;

    if (record.isText)
    {
        const auto text = record.args.toString();
        writes.edit (target, [&text] (juce::ValueTree& copy)
                     { W::setCustomWidgetState (copy, text.isEmpty() ? juce::String (" ") : text); });

        if (text.contains ("populate"))
            setRandom (writes, target, ids::update);

        return false;
    }

    const auto& name = record.identifier;

    // There is no such identifier.
    if (name.isEmpty())
        return false;

    if (name.containsIgnoreCase ("colour"))
    {
        const auto colourText = getColourText (record.args);

        if (name.containsChar (':'))
            writes.edit (target, [&] (juce::ValueTree& copy) { W::setColourByNumber (colourText, copy, name); });
        else
            writes.set (target, juce::Identifier (name), W::getColourText (W::getColourFromText (colourText)));
    }
    else if (name == ids::populate.toString())
    {
        setRandom (writes, target, ids::refreshfiles);
    }
    else if (name == "bounds")
    {
        const auto* values = record.args.getArray();

        if (values != nullptr && values->size() >= 4)
        {
            const juce::Rectangle<int> bounds { toInt (values->getReference (0)), toInt (values->getReference (1)),
                                                toInt (values->getReference (2)), toInt (values->getReference (3)) };
            writes.edit (target, [&bounds] (juce::ValueTree& copy) { W::setBounds (copy, bounds); });
        }
    }
    else if (name == ids::value.toString())
    {
        writes.set (target, valueProperty, record.args);
    }
    else
    {
        writes.set (target, juce::Identifier (name), record.args);
    }

    return name == ids::value.toString();
}

// The widget and the value slot of each channel that carries a value; the
// first widget of a channel has it.
struct ValueTarget
{
    juce::ValueTree widget;
    juce::Identifier property;
    bool isText = false;
};

std::map<juce::String, ValueTarget> mapValueChannels (const std::vector<juce::ValueTree>& widgets)
{
    std::map<juce::String, ValueTarget> targets;

    for (const auto& widget : widgets)
        for (const auto& slot : WidgetValueSlots::describe (widget))
            if (slot.inChannel)
                targets.emplace (slot.channel, ValueTarget { widget, slot.property, ! slot.isNumber() });

    return targets;
}
} // namespace

void VorristPluginProcessor::keepUntaken (std::deque<IdentifierData>&& records)
{
    // As bounded as the queue: the oldest go first.
    const auto excess = records.size() > WidgetIdentifiers::maxRecords ? records.size() - WidgetIdentifiers::maxRecords : 0;

    if (excess > 0)
    {
        records.erase (records.begin(), records.begin() + static_cast<std::ptrdiff_t> (excess));
        logMessage (juce::String (static_cast<juce::int64> (excess))
                    + " widget updates from the orchestra were dropped: nothing applied them in time");
    }

    untakenRecords = std::move (records);
}

void VorristPluginProcessor::getIdentifierDataFromCsound()
{
    // Records taken before a busy lock stopped the last drain go first.
    auto records = std::move (untakenRecords);
    untakenRecords.clear();
    std::deque<IdentifierData> fresh;
    std::size_t dropped = 0;
    auto reportToHost = false;
    WidgetIdentifiers* queue = nullptr;

    // The message thread never waits for the lock: while it is busy the
    // records wait, in the queue or here.
    auto turns = LockTurns::tryOnly (getCallbackLock(), &lockRefusals);

    {
        // Under the lock only the queue the running engine fills (one the
        // processor owns) and the gesture switch are read.
        const LockTurns::Hold lock (turns);

        if (! lock)
        {
            keepUntaken (std::move (records));
            return;
        }

        auto* const csound = getRunningCsound();

        if (csound == nullptr)
            return;

        auto* const global = static_cast<WidgetIdentifiers**> (csound->QueryGlobalVariable (WidgetIdentifiers::globalName));

        if (global == nullptr || *global == nullptr)
            return;

        queue = *global;
        reportToHost = FileUtilities::truncateToInt (csound->GetControlChannel ("CSOUND_GESTURES")) == 1;

        // A queue the engine made for itself lives no longer than the
        // engine: it is emptied here.
        if (queue != &identifierUpdates && queue != &retiredIdentifierUpdates)
        {
            dropped = queue->takeDroppedCount();
            fresh = queue->takeRecords();
            queue = nullptr;
        }
    }

    // The records are taken whole, so nothing stops the queue from being
    // emptied; they are made and applied once the locks are released.
    if (queue != nullptr)
    {
        dropped = queue->takeDroppedCount();
        fresh = queue->takeRecords();
    }

    records.insert (records.end(), std::make_move_iterator (fresh.begin()), std::make_move_iterator (fresh.end()));
    fresh.clear();

    if (dropped > 0)
        logMessage (juce::String (static_cast<juce::int64> (dropped))
                    + " widget updates from the orchestra were dropped: nothing applied them in time");

    if (records.empty())
        return;

    std::vector<ValueReport> reportedChannels;

    try
    {
        // Each record goes to the first widget whose type is exactly its
        // widget channel.
        std::map<juce::String, juce::ValueTree> widgets;
        const auto list = copyWidgetList (turns);

        for (const auto& widget : list)
            widgets.emplace (widget.getType().toString(), widget);

        // A value record names a channel: an XY pad's or a range slider's
        // second one too. Mapped once per drain, when a value comes.
        std::optional<std::map<juce::String, ValueTarget>> valueTargets;

        // Not every widget could be listed: the records wait for the next drain.
        if (turns.wasRefused())
        {
            keepUntaken (std::move (records));
            return;
        }

        WidgetTreeWriter writes (turns);
        writes.queueFirst (std::move (unwrittenDrainWrites));

        for (const auto& record : records)
        {
            if (! record.isText && record.identifier == ids::value.toString())
            {
                if (! valueTargets.has_value())
                    valueTargets = mapValueChannels (list);

                if (const auto target = valueTargets->find (record.widgetChannel); target != valueTargets->end())
                {
                    if (applyRecord (target->second.widget, record, writes, target->second.property) && reportToHost)
                        reportedChannels.push_back ({ record.widgetChannel, target->second.isText });

                    continue;
                }
            }

            const auto found = widgets.find (record.widgetChannel);

            if (found == widgets.end() || ! applyRecord (found->second, record, writes, ids::value) || ! reportToHost)
                continue;

            if (const auto* channels = W::getProperty (found->second, ids::channel).getArray(); channels != nullptr && ! channels->isEmpty())
                reportedChannels.push_back ({ channels->getReference (0).toString(), false });
        }

        if (! writes.flush())
            unwrittenDrainWrites = writes.takeUnwritten();
    }
    catch (const std::exception& e)
    {
        logMessage ("The widget updates from the orchestra failed: " + juce::String::fromUTF8 (e.what()));
    }
    catch (...)
    {
        logMessage ("The widget updates from the orchestra failed");
    }

    // The host hears of the values the channels hold once the trees do.
    std::vector<std::pair<juce::String, juce::var>> reports;

    for (size_t first = 0; first < reportedChannels.size(); first += WidgetTreeWriter::writesPerLock)
    {
        const LockTurns::Hold lock (turns);

        auto* const csound = lock ? getRunningCsound() : nullptr;

        if (csound == nullptr)
            break;

        for (auto i = first; i < juce::jmin (first + WidgetTreeWriter::writesPerLock, reportedChannels.size()); ++i)
        {
            const auto& channel = reportedChannels[i].channel;

            // A text list's text, which the report turns into its item.
            if (reportedChannels[i].isText)
            {
                if (const auto text = EngineStringChannel::read (csound->GetCsound(), channel.toRawUTF8()))
                    reports.emplace_back (channel, juce::String::fromUTF8 (text->data(), static_cast<int> (text->size())));

                continue;
            }

            int error = 0;
            const auto value = csound->GetControlChannel (channel.toRawUTF8(), &error);

            if (error == CSOUND_SUCCESS)
                reports.emplace_back (channel, value);
        }
    }

    for (const auto& [channel, value] : reports)
        reportOrchestraValue (channel, value, hostIsAbletonLive);
}
