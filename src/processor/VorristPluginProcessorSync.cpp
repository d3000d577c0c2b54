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
using W = WidgetData;

juce::String toString (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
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

// A text the channel holds, for the widget's tree when it is another than
// the one last taken. A copy published before an editor's write holds the
// older text, which the widget's own tree no longer has: taking it would
// show the older text and tell the host of it as the orchestra's.
template <typename Entry>
void takeText (Entry& entry, const juce::String& value, bool reportToHost, WidgetReading& reading)
{
    if (entry.seenText.has_value() && *entry.seenText == value)
        return;

    entry.seenText = value;

    // The host sees a text list's item; the report finds it.
    if (reportToHost && value != W::getStringProp (entry.widget, entry.textProperty))
        reading.reports.push_back ({ entry.channels[0], value });

    reading.values.emplace_back (entry.textProperty, value);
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
        {
            // Kept whole for the jobs that find the lock busy.
            const juce::SpinLock::ScopedLockType last (widgetListLock);
            lastWidgetList = widgets;
            return widgets;
        }

        for (int copied = 0; next < count && copied < widgetsPerLock && ! (copied > 0 && lock.sliceUsed()); ++next, ++copied)
            widgets.push_back (widgetTree.getChild (next));
    }
}

std::vector<juce::ValueTree> VorristPluginProcessor::copyWidgetListOrLast (LockTurns& turns)
{
    auto widgets = copyWidgetList (turns);

    if (! turns.wasRefused())
        return widgets;

    const juce::SpinLock::ScopedLockType last (widgetListLock);
    return lastWidgetList;
}

void VorristPluginProcessor::publishGuiState() noexcept
{
    // The publication the message thread wants, which it frees only once
    // this has let it go.
    if (auto* const publication = publications.enter())
        if (auto* const csound = getRunningCsound())
            publication->publish (csound->GetCsound(), getRunningEngineSerial(), widgetTree.getNumChildren());

    publications.leave();
}

void VorristPluginProcessor::prepareGuiState() noexcept
{
    if (auto* const publication = publications.enter())
        if (auto* const csound = getRunningCsound())
            publication->lookUpSome (csound->GetCsound(), getRunningEngineSerial());

    publications.leave();
}

bool VorristPluginProcessor::updateSyncPlan (const std::vector<juce::ValueTree>& widgets)
{
    std::vector<SyncEntry> entries;
    entries.reserve (widgets.size());

    for (const auto& widget : widgets)
    {
        SyncEntry entry;
        entry.widget = widget;
        entry.channels = getSyncedChannels (widget);
        entry.identChannel = W::getStringProp (widget, ids::identchannel);

        // A text list's channel is a string channel whatever its value holds,
        // and so is a text editor's, whose text is its `text`.
        const auto freeText = WidgetValueSlots::freeTextProperty (widget);
        entry.valueIsText = freeText.isValid() || W::getProperty (widget, ids::value).isString()
                            || TextListItems::isTextList (widget);
        entry.textProperty = freeText.isValid() ? freeText : ids::value;
        entries.push_back (std::move (entry));
    }

    const auto same = syncPlan.publication != nullptr && entries.size() == syncPlan.entries.size()
                      && std::equal (entries.begin(), entries.end(), syncPlan.entries.begin(),
                                     [] (const SyncEntry& a, const SyncEntry& b)
                                     {
                                         return a.widget == b.widget && a.channels == b.channels
                                                && a.identChannel == b.identChannel && a.valueIsText == b.valueIsText
                                                && a.textProperty == b.textProperty;
                                     });

    if (same)
        return false;

    // A widget that stays where it was keeps the text last taken for it.
    for (size_t i = 0; i < entries.size() && i < syncPlan.entries.size(); ++i)
        if (const auto& old = syncPlan.entries[i]; old.widget == entries[i].widget && old.channels == entries[i].channels
                                                     && old.textProperty == entries[i].textProperty)
            entries[i].seenText = old.seenText;

    juce::StringArray numbers { "CSOUND_GESTURES" };
    juce::StringArray texts;
    std::vector<bool> messages;

    for (auto& entry : entries)
    {
        const auto& channels = entry.channels;

        if (channels.size() == 1 && channels[0].isNotEmpty())
        {
            if (entry.valueIsText)
            {
                entry.text = texts.size();
                texts.add (channels[0]);
                messages.push_back (false);
            }
            else
            {
                entry.numbers[0] = numbers.size();
                numbers.add (channels[0]);
            }
        }
        else if (channels.size() == 2 && channels[0].isNotEmpty() && channels[1].isNotEmpty())
        {
            // A pair (an XY pad's x and y, a range slider's low and high), as
            // its value slots name its channels and properties.
            const auto slots = WidgetValueSlots::describe (entry.widget);

            if (slots.size() == 2 && slots[0].isPairPart() && slots[1].isPairPart())
            {
                for (size_t part = 0; part < 2; ++part)
                {
                    entry.numbers[part] = numbers.size();
                    entry.pairProperties[part] = slots[part].property;
                    numbers.add (slots[part].channel);
                }
            }
        }

        if (entry.identChannel.isNotEmpty())
        {
            entry.ident = texts.size();
            texts.add (entry.identChannel);
            messages.push_back (true);
        }
    }

    // The blocks look its channels up a share a block.
    auto publication = std::make_unique<ChannelPublication> (numbers, texts, std::move (messages), true);
    publications.offer (publication.get());

    // The messages the replaced publication took still reach their widgets.
    if (syncPlan.publication != nullptr)
        replacedSyncPlans.push_back (std::move (syncPlan));

    syncPlan = {};
    syncPlan.entries = std::move (entries);
    syncPlan.publication = std::move (publication);
    syncPlan.takenIdentVersions.assign (static_cast<size_t> (texts.size()), 0);
    syncPlan.longTexts.assign (static_cast<size_t> (texts.size()), std::nullopt);
    return true;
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
        publications.freeRetired();

        std::vector<juce::ValueTree> widgets;

        {
            const juce::SpinLock::ScopedLockType last (widgetListLock);
            widgets = lastWidgetList;
        }

        updateSyncPlan (widgets);

        // While another thread runs blocks, it publishes what the sync reads
        // and the sync takes no lock. Without them (no audio yet, a host
        // that stopped it, blocks run on this very thread) this thread
        // publishes in its place, under the lock it only tries.
        if (! blocksRunElsewhere())
        {
            auto count = -1;

            {
                const LockTurns::Hold lock (turns);

                if (lock)
                {
                    if (getRunningCsound() == nullptr)
                        return;

                    count = widgetTree.getNumChildren();
                }
            }

            // The widgets changed since the list was last copied whole: the
            // plan follows them before this run reads.
            if (count >= 0 && count != static_cast<int> (widgets.size()))
            {
                widgets = copyWidgetList (turns);
                updateSyncPlan (widgets);
            }

            const LockTurns::Hold lock (turns);

            if (lock)
            {
                auto* const csound = getRunningCsound();

                if (csound == nullptr)
                    return;

                // No block waits: every channel is looked up at once.
                while (syncPlan.publication->lookUpSome (csound->GetCsound(), getRunningEngineSerial()))
                {
                }

                syncPlan.publication->publish (csound->GetCsound(), getRunningEngineSerial(), widgetTree.getNumChildren());
            }
        }

        auto& publication = *syncPlan.publication;
        const auto* const snapshot = publication.take();

        // Messages that a replaced publication took from ident channels and
        // this sync had not taken from it, once the audio thread let go of
        // it: first, as they came first. One from the engine that runs now
        // goes to the widgets of that ident channel now; one from an engine
        // since replaced, to the widget it was meant for.
        for (auto replaced = replacedSyncPlans.begin(); replaced != replacedSyncPlans.end();)
        {
            if (publications.isInUse (replaced->publication.get()))
            {
                ++replaced;
                continue;
            }

            const auto runningSerial = readRunningEngineSerial();

            for (const auto& message : replaced->publication->getKeptMessages())
            {
                if (message.version == replaced->takenIdentVersions[message.index])
                    continue;

                for (const auto& oldEntry : replaced->entries)
                {
                    if (oldEntry.ident != static_cast<int> (message.index))
                        continue;

                    std::vector<juce::ValueTree> targets;

                    if (message.engineSerial == runningSerial)
                    {
                        for (const auto& entry : syncPlan.entries)
                            if (entry.identChannel == oldEntry.identChannel)
                                targets.push_back (entry.widget);
                    }
                    else
                    {
                        targets.push_back (oldEntry.widget);
                    }

                    for (const auto& widget : targets)
                    {
                        WidgetReading reading { widget, {}, {}, {}, false };

                        if (message.text == W::getStringProp (widget, ids::identchannelmessage))
                            reading.endUpdate = W::getNumProp (widget, ids::update) == 1.0f;
                        else
                            reading.identText = message.text;

                        readings.push_back (std::move (reading));
                    }
                }
            }

            replaced = replacedSyncPlans.erase (replaced);
        }

        // The orchestra made widgets: the next run reads them too.
        if (snapshot != nullptr && snapshot->widgetCount != static_cast<int> (widgets.size()))
            juce::ignoreUnused (copyWidgetList (turns));

        // Texts too long for the publication, read whole under the lock,
        // and the messages taken.
        std::vector<size_t> longValues;
        std::vector<size_t> longIdents;
        std::vector<std::pair<size_t, std::uint32_t>> takenMessages;

        if (snapshot != nullptr)
        {
            reportToHost = snapshot->numberFound[0] && FileUtilities::truncateToInt (snapshot->numbers[0]) == 1;

            for (size_t index = 0; index < syncPlan.entries.size(); ++index)
            {
                const auto& entry = syncPlan.entries[index];
                WidgetReading reading { entry.widget, {}, {}, {}, false };

                const auto number = [snapshot] (int i) -> std::optional<float>
                {
                    if (! snapshot->numberFound[static_cast<size_t> (i)])
                        return std::nullopt;

                    return static_cast<float> (snapshot->numbers[static_cast<size_t> (i)]);
                };

                if (entry.text >= 0)
                {
                    const auto& text = snapshot->texts[static_cast<size_t> (entry.text)];

                    if (text.tooLong)
                        longValues.push_back (index);
                    else if (text.length >= 0)
                    {
                        // A long text comes back whole when it is long again.
                        syncPlan.longTexts[static_cast<size_t> (entry.text)].reset();
                        takeText (syncPlan.entries[index], text.toString(), reportToHost, reading);
                    }
                }
                else if (entry.numbers[0] >= 0 && entry.numbers[1] < 0)
                {
                    const auto value = number (entry.numbers[0]);

                    if (value.has_value() && differs (*value, entry.widget, ids::value))
                    {
                        // Stored as setNumProp stores it.
                        reading.values.emplace_back (ids::value, static_cast<double> (*value));

                        if (reportToHost)
                            reading.reports.push_back ({ entry.channels[0], static_cast<double> (*value) });
                    }
                }
                else if (entry.numbers[0] >= 0)
                {
                    const std::optional<float> values[2] { number (entry.numbers[0]), number (entry.numbers[1]) };

                    if (values[0].has_value() && values[1].has_value()
                        && (differs (*values[0], entry.widget, entry.pairProperties[0])
                            || differs (*values[1], entry.widget, entry.pairProperties[1])))
                    {
                        for (size_t part = 0; part < 2; ++part)
                        {
                            const auto& property = entry.pairProperties[part];
                            const auto changed = differs (*values[part], entry.widget, property);
                            reading.values.emplace_back (property, static_cast<double> (*values[part]));

                            if (reportToHost && changed)
                                reading.reports.push_back ({ publication.numberChannels[entry.numbers[part]],
                                                             static_cast<double> (*values[part]) });
                        }
                    }
                }

                if (entry.ident >= 0)
                {
                    const auto identIndex = static_cast<size_t> (entry.ident);
                    const auto& text = snapshot->texts[identIndex];
                    const auto isNew = text.version != syncPlan.takenIdentVersions[identIndex];
                    const auto message = text.toString();

                    if (isNew && text.tooLong)
                    {
                        longIdents.push_back (index);
                    }
                    else if (isNew && message.isNotEmpty())
                    {
                        // Taken once: the publisher took it from the channel
                        // and publishes it until it hears it was taken.
                        syncPlan.takenIdentVersions[identIndex] = text.version;
                        takenMessages.emplace_back (identIndex, text.version);

                        if (message == W::getStringProp (entry.widget, ids::identchannelmessage))
                            reading.endUpdate = W::getNumProp (entry.widget, ids::update) == 1.0f;
                        else
                            reading.identText = message;
                    }
                    else if (! isNew || message.isEmpty())
                    {
                        reading.endUpdate = W::getNumProp (entry.widget, ids::update) == 1.0f;
                    }
                }

                if (reading.hasWork())
                    readings.push_back (std::move (reading));
            }
        }

        // The long values are read through the records the blocks found,
        // each under its channel's own lock, with their engine pinned: not
        // under the callback lock, and only when they changed since the last
        // reading. Long ident texts are taken under the lock, to copy them.
        std::vector<std::pair<size_t, std::string>> longTexts;

        if (! longValues.empty())
        {
            if (const auto pin = pinRunningEngine (snapshot->engineSerial))
            {
                for (const auto index : longValues)
                {
                    const auto textIndex = static_cast<size_t> (syncPlan.entries[index].text);
                    auto& last = syncPlan.longTexts[textIndex];
                    const auto known = last.has_value();

                    if (! known)
                        last.emplace();

                    if (EngineStringChannel::readIfChanged (snapshot->texts[textIndex].channel, *last) || ! known)
                        longTexts.emplace_back (index, *last);
                }
            }
        }

        if (! longIdents.empty())
        {
            const LockTurns::Hold lock (turns);
            auto* const csound = lock ? getRunningCsound() : nullptr;

            if (csound != nullptr)
            {
                for (const auto index : longIdents)
                {
                    const auto& entry = syncPlan.entries[index];
                    const auto identIndex = static_cast<size_t> (entry.ident);
                    const auto version = snapshot->texts[identIndex].version;
                    WidgetReading reading { entry.widget, {}, {}, {}, false };
                    readIdentChannel (*csound, reading.widget, reading);
                    syncPlan.takenIdentVersions[identIndex] = version;
                    takenMessages.emplace_back (identIndex, version);

                    if (reading.hasWork())
                        readings.push_back (std::move (reading));
                }
            }
        }

        for (const auto& [index, text] : longTexts)
        {
            auto& entry = syncPlan.entries[index];
            WidgetReading reading { entry.widget, {}, {}, {}, false };
            takeText (entry, toString (text), reportToHost, reading);

            if (reading.hasWork())
                readings.push_back (std::move (reading));
        }

        for (const auto& [identIndex, version] : takenMessages)
            if (! publication.markTaken (identIndex, version))
                logMessage ("An ident text was taken twice: too many wait for the audio thread");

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
