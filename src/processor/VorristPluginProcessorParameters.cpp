// Host parameters: one wrapper per control widget value, the channel writes
// of the host parameters and the values they leave pending.

#include "VorristPluginProcessor.h"

#include "CsoundEngineSlot.h"
#include "EngineStringChannel.h"
#include "TextListItems.h"
#include "WidgetData.h"
#include "WidgetValueSlots.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;

// Element `index` of a list property as text; a plain value counts as a
// list of one element. Empty where the element is missing.
juce::String getElement (const juce::ValueTree& widget, const juce::Identifier& name, int index)
{
    const auto value = W::getProperty (widget, name);

    if (const auto* elements = value.getArray())
        return juce::isPositiveAndBelow (index, elements->size()) ? elements->getReference (index).toString()
                                                                  : juce::String();

    return index == 0 ? value.toString() : juce::String();
}

} // namespace

void VorristPluginProcessor::createVorristParameters()
{
    // Hosts cannot take parameters back: a reload keeps the ones there are.
    if (! vorristParameters.isEmpty())
        return;

    int keptFromHost = 0;

    for (int i = 0; i < widgetTree.getNumChildren(); ++i)
    {
        const auto widget = widgetTree.getChild (i);
        const auto type = W::getStringProp (widget, ids::type);
        const auto automatable = W::getNumProp (widget, ids::automatable) != 0.0f;
        const auto name = widget.getProperty (ids::name).toString();
        const auto hasAffixes = ! (type.contains ("button") || type.contains ("checkbox"));

        // Both values of a pair are made before the first is added.
        std::vector<std::unique_ptr<PluginParameter>> made;

        for (const auto& slot : WidgetValueSlots::describe (widget))
        {
            if (! slot.hasParameter)
                continue;

            // An XY pad's texts are its own per value; other widgets have one.
            const auto affix = [&] (const juce::Identifier& property)
            {
                if (! hasAffixes || slot.kind == WidgetValueSlot::Kind::itemText || slot.kind == WidgetValueSlot::Kind::item
                    || slot.kind == WidgetValueSlot::Kind::presetName)
                    return juce::String();

                return type == types::xypad ? getElement (widget, property, slot.pairIndex)
                                            : W::getStringProp (widget, property);
            };

            auto minimum = slot.minimum;
            auto maximum = slot.maximum;
            auto value = W::getNumProp (widget, slot.property);
            juce::StringArray choices, labels;
            const auto isItem = slot.kind == WidgetValueSlot::Kind::item || slot.kind == WidgetValueSlot::Kind::itemText;
            // A preset box's channel is a string channel too: its parameter
            // has no items and writes nothing there.
            const auto isTextList = slot.kind == WidgetValueSlot::Kind::itemText
                                    || slot.kind == WidgetValueSlot::Kind::presetName;

            if (isTextList || (slot.kind == WidgetValueSlot::Kind::item && type == types::listbox))
            {
                // Its value is an item number; a text list's channel gets
                // the item's text. A preset box has no items to choose: its
                // parameter leaves the channel to the preset name.
                const auto items = slot.kind == WidgetValueSlot::Kind::presetName ? TextListItems()
                                                                                    : TextListItems::read (widget, *this);
                maximum = static_cast<float> (juce::jmax (1, items.size()));
                choices = items.sent;
                labels = items.shown;

                if (isTextList)
                    value = static_cast<float> (items.choose (W::getStringProp (widget, ids::value)) + 1);
            }
            else if (slot.kind == WidgetValueSlot::Kind::item && type == types::combobox)
            {
                // The host labels each position with its item's text.
                labels = TextListItems::read (widget, *this).shown;
            }

            // One item still needs a range: a second position, which the
            // item's own value never leaves.
            if (isItem && ! (maximum > minimum))
                maximum = minimum + 1.0f;

            // A list box is no control of the host's: its wrapper only
            // carries its value.
            auto wrapper = std::make_unique<PluginParameter> (
                this, widget, slot.channel, name + slot.suffix, minimum, maximum, value, slot.increment, slot.skew,
                automatable && slot.isControlType, affix (ids::valueprefix), affix (ids::valuepostfix), isItem);

            if (isTextList)
                wrapper->hostParameter->setChoices (choices);

            if (isItem)
                wrapper->hostParameter->setItemLabels (labels);

            wrapper->hostParameter->setSlot (slot);
            made.push_back (std::move (wrapper));
        }

        for (auto& wrapper : made)
            if (! addVorristParameter (std::move (wrapper)))
                ++keptFromHost;
    }

    if (keptFromHost > 0)
        logMessage ("The document has " + juce::String (hostParameterCap + keptFromHost) + " automatable controls; hosts see the first "
                    + juce::String (hostParameterCap) + " as parameters. The other " + juce::String (keptFromHost)
                    + " keep their values in the plug-in's state and presets but cannot be automated.");
}

bool VorristPluginProcessor::addVorristParameter (std::unique_ptr<PluginParameter> wrapper)
{
    if (wrapper == nullptr)
        return true;

    const auto handed = ! wrapper->isAutomatable || getParameters().size() < hostParameterCap;

    if (wrapper->isAutomatable && handed)
    {
        if (! hostParameterIds.insert (wrapper->parameterId).second)
            logMessage ("Two automatable widgets give the host parameter \"" + wrapper->parameterId
                        + "\"; hosts may reach only the first. Give one of them another channel.");

        wrapper->ownedByProcessor = true;
        addParameter (wrapper->ownedHostParameter.release());
    }

    parametersById.emplace (wrapper->parameterId, wrapper.get());
    vorristParameters.add (wrapper.release());

    // Room for the drains of the engine's writes, which allocate nothing:
    // made here and handed to them under the callback lock.
    if (const auto count = static_cast<size_t> (vorristParameters.size()); pendingParameters.capacity() < count)
    {
        std::vector<PendingParameter> pending;
        pending.reserve (juce::jmax (count * 2, size_t (64)));
        std::vector<ParameterChannel> channels (pending.capacity());

        const juce::ScopedLock lock (getCallbackLock());
        std::swap (pendingParameters, pending);
        std::swap (foundParameterChannels, channels);
        foundParameterChannelsEngine = 0;
    }

    return handed;
}

PluginParameter* VorristPluginProcessor::findVorristParameter (const juce::String& parameterId) const
{
    const auto found = parametersById.find (parameterId);
    return found != parametersById.end() ? found->second : nullptr;
}

void VorristPluginProcessor::adjustChannelPlan (ChannelPlan& plan)
{
    if (! planFromParameters.load() || vorristParameters.isEmpty())
        return;

    std::unordered_map<juce::String, std::vector<size_t>> writesByChannel;

    for (size_t i = 0; i < plan.writes.size(); ++i)
        writesByChannel[plan.writes[i].name].push_back (i);

    // Later wrappers win, as later widgets on one channel do.
    for (const auto* wrapper : vorristParameters)
    {
        const auto& parameter = *wrapper->hostParameter;
        const auto found = writesByChannel.find (parameter.channel);

        if (found == writesByChannel.end())
            continue;

        const auto value = parameter.getCurrentValue();

        for (const auto index : found->second)
        {
            auto& write = plan.writes[index];

            if (parameter.sendsText())
            {
                if (const auto text = parameter.getChoice (value); text.isNotEmpty() && write.isText)
                    write.text = text;
            }
            else if (! write.isText)
            {
                write.number = value;
            }
        }
    }
}

//==============================================================================
void VorristPluginProcessor::setVorristParameter (HostParameter& parameter, float value)
{
    const auto postForTree = [&]
    {
        parameter.pendingTreeValue.post (value);
        parameterTreesPending.store (true);
    };

    // The value takes its place among the writes into the engine and waits
    // in the parameter (a later value replaces it) for the next drain of
    // them: at a block's start while blocks run (no lock is taken), else
    // now, or, while another thread holds the callback lock, at the next
    // block or timer tick.
    parameter.pendingChannelValue.post (value, takeWriteTicket());
    parameterChannelsPending.store (true);

    // In "queue" mode the widget's tree takes the value; in the other modes
    // the GUI sync carries the channel into it, and while no orchestra runs
    // (before the host first prepares it, or with a document that does not
    // compile) there is no sync: the tree takes it then too.
    if (blocksRunElsewhere() || blocksRunHere())
    {
        if (guiUpdateMode == 0 || ! compileSucceeded())
            postForTree();

        return;
    }

    // Never waits: a busy lock leaves the value for the next block or tick.
    const juce::ScopedTryLock lock (getCallbackLock());

    if (guiUpdateMode == 0 || (lock.isLocked() && getCompiledCsound() == nullptr))
        postForTree();

    if (lock.isLocked() && getRunningCsound() != nullptr)
        drainEngineWrites();
}

void VorristPluginProcessor::takePendingWrites() noexcept
{
    pendingParameters.clear();
    pendingParametersMade = 0;

    // Read before it is taken: most blocks find nothing pending, and a plain
    // read costs them no locked instruction. Without an engine the values
    // wait for one.
    if (getRunningCsound() == nullptr || ! parameterChannelsPending.load (std::memory_order_relaxed)
        || ! parameterChannelsPending.exchange (false))
        return;

    // Room for every parameter was made with them: nothing is allocated.
    const auto count = juce::jmin (static_cast<size_t> (vorristParameters.size()), pendingParameters.capacity());

    for (size_t i = 0; i < count; ++i)
    {
        float value = 0.0f;
        std::uint32_t ticket = 0;

        if (vorristParameters.getUnchecked (static_cast<int> (i))->hostParameter->pendingChannelValue.take (value, ticket))
            pendingParameters.push_back ({ ticket, static_cast<std::uint32_t> (i), value });
    }

    // Each ticket was taken before the value was seen, so before now.
    for (auto& pending : pendingParameters)
        pending.ticket = widenTicket (static_cast<std::uint32_t> (pending.ticket));

    if (pendingParameters.size() > 1)
        std::sort (pendingParameters.begin(), pendingParameters.end(), [] (const PendingParameter& a, const PendingParameter& b)
                   { return a.ticket < b.ticket; });
}

bool VorristPluginProcessor::makePendingWritesBefore (std::uint64_t ticket, int& budget) noexcept
{
    for (; pendingParametersMade < pendingParameters.size(); ++pendingParametersMade)
    {
        const auto& pending = pendingParameters[pendingParametersMade];

        if (pending.ticket >= ticket)
            return true;

        if (! writeParameterChannel (pending.index, pending.value, budget))
            return false;
    }

    return true;
}

bool VorristPluginProcessor::keepPendingWrites (std::uint64_t before) noexcept
{
    auto keptEarlier = false;

    for (auto i = pendingParametersMade; i < pendingParameters.size(); ++i)
    {
        const auto& pending = pendingParameters[i];
        vorristParameters.getUnchecked (static_cast<int> (pending.index))
            ->hostParameter->pendingChannelValue.putBack (pending.value, static_cast<std::uint32_t> (pending.ticket));
        keptEarlier = keptEarlier || pending.ticket < before;
    }

    if (pendingParametersMade < pendingParameters.size())
        parameterChannelsPending.store (true);

    pendingParameters.clear();
    pendingParametersMade = 0;
    return keptEarlier;
}

bool VorristPluginProcessor::writeParameterChannel (size_t index, float value, int& budget) noexcept
{
    auto* const csound = getRunningCsound();

    if (csound == nullptr)
        return true;

    const auto& parameter = *vorristParameters.getUnchecked (static_cast<int> (index))->hostParameter;

    // A text list's channel is a string channel: a number written under its
    // name would make the orchestra's next read of the text fail.
    if (parameter.sendsText())
    {
        if (budget <= 0)
            return false;

        --budget;

        if (const auto text = parameter.getChoice (value); text.isNotEmpty())
            setStringChannel (*csound, parameter.channel.toRawUTF8(), text);

        return true;
    }

    // Found once per engine, then written through what was found, as the
    // engine's own writes do: one atomic store.
    if (const auto serial = getRunningEngineSerial(); serial != foundParameterChannelsEngine)
    {
        std::fill (foundParameterChannels.begin(), foundParameterChannels.end(), ParameterChannel {});
        foundParameterChannelsEngine = serial;
    }

    if (index >= foundParameterChannels.size())
    {
        if (budget <= 0)
            return false;

        --budget;
        csound->SetControlChannel (parameter.channel.toRawUTF8(), value);
        return true;
    }

    auto& channel = foundParameterChannels[index];

    if (! channel.looked)
    {
        if (budget <= 0)
            return false;

        --budget;
        MYFLT* found = nullptr;

        // Made when missing, as a write by name makes it; a channel of
        // another kind takes no number.
        if (csoundGetChannelPtr (csound->GetCsound(), &found, parameter.channel.toRawUTF8(),
                                 CSOUND_CONTROL_CHANNEL | CSOUND_INPUT_CHANNEL)
            == CSOUND_SUCCESS)
            channel.value = found;

        channel.looked = true;
    }

    if (channel.value != nullptr)
    {
        MYFLT number = value;
        __atomic_store (channel.value, &number, __ATOMIC_SEQ_CST);
    }

    return true;
}

void VorristPluginProcessor::applyPendingParameterWrites()
{
    // The channels alone are the blocks' to write while they run elsewhere.
    if (! parameterTreesPending.load() && (! parameterChannelsPending.load() || blocksRunElsewhere()))
        return;

    std::vector<WidgetTreeWriter::Write> treeWrites;

    {
        // The message thread never waits for the lock: the values wait while
        // it is busy. Under it the channels are written and the trees'
        // values copied; the trees take them once it is released.
        auto turns = getLockTurns();
        const LockTurns::Hold lock (turns);

        if (! lock)
            return;

        if (! blocksRunElsewhere())
            drainEngineWrites();

        if (! parameterTreesPending.exchange (false))
            return;

        for (auto* wrapper : vorristParameters)
        {
            float value = 0.0f;

            if (wrapper->hostParameter->pendingTreeValue.take (value))
                treeWrites.push_back (wrapper->hostParameter->treeWriteFor (value));
        }
    }

    writeWidgetTrees (std::move (treeWrites));
}

void VorristPluginProcessor::tellHostCorrections()
{
    if (! hostCorrectionsDue.exchange (false))
        return;

    for (auto* wrapper : vorristParameters)
        if (wrapper->hostParameter->takeHostCorrection() && wrapper->tellsHost())
            wrapper->hostParameter->sendValueChangedMessageToListeners (wrapper->hostParameter->getValue());
}

void VorristPluginProcessor::writeWidgetTrees (std::vector<WidgetTreeWriter::Write> writes)
{
    const juce::ScopedLock queue (treeWritesLock);

    if (writes.empty() && unwrittenTreeWrites.empty())
        return;

    auto turns = getLockTurns();
    WidgetTreeWriter writer (turns);

    // Writes a busy lock held back go first, in order.
    writer.queueFirst (std::exchange (unwrittenTreeWrites, {}));

    for (auto& write : writes)
        writer.set (std::move (write.tree), write.name, write.value);

    if (! writer.flush())
    {
        // Listeners told meanwhile may have left writes of their own: these
        // came first.
        auto rest = writer.takeUnwritten();
        rest.insert (rest.end(), std::make_move_iterator (unwrittenTreeWrites.begin()),
                     std::make_move_iterator (unwrittenTreeWrites.end()));
        unwrittenTreeWrites = std::move (rest);
    }
}

void VorristPluginProcessor::writeWidgetProperty (juce::ValueTree tree, const juce::Identifier& name, const juce::var& value)
{
    std::vector<WidgetTreeWriter::Write> writes;
    writes.push_back ({ std::move (tree), name, value });
    writeWidgetTrees (std::move (writes));
}

std::vector<std::pair<juce::String, juce::var>> VorristPluginProcessor::getParameterChannelValues()
{
    std::vector<std::pair<juce::String, juce::var>> values;
    const juce::ScopedLock lock (getCallbackLock());
    auto* const csound = getCompiledCsound();

    if (csound == nullptr)
        return values;

    drainEngineWrites();

    for (const auto* wrapper : vorristParameters)
    {
        const auto& channel = wrapper->hostParameter->channel;

        // A text list's text, read without making a missing channel a
        // number channel.
        if (wrapper->hostParameter->sendsText())
        {
            if (const auto text = EngineStringChannel::read (csound->GetCsound(), channel.toRawUTF8()))
                values.emplace_back (channel, juce::String::fromUTF8 (text->data(), static_cast<int> (text->size())));

            continue;
        }

        int error = 0;
        const auto value = csound->GetControlChannel (channel.toRawUTF8(), &error);

        if (error == CSOUND_SUCCESS)
            values.emplace_back (channel, value);
    }

    return values;
}

void VorristPluginProcessor::setParameterChannelValues (const std::vector<std::pair<juce::String, juce::var>>& values)
{
    const juce::ScopedLock lock (getCallbackLock());
    auto* const csound = getCompiledCsound();

    if (csound == nullptr)
        return;

    for (const auto& [channel, value] : values)
    {
        if (value.isString())
            setStringChannel (*csound, channel.toRawUTF8(), value.toString());
        else
            csound->SetControlChannel (channel.toRawUTF8(), static_cast<double> (value));
    }
}
