// Host parameters: one wrapper per control widget value, the channel writes
// of the host parameters and the values they leave pending.

#include "VorristPluginProcessor.h"

#include "CsoundEngineSlot.h"
#include "EngineStringChannel.h"
#include "TextListItems.h"
#include "WidgetData.h"
#include "WidgetValueSlots.h"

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

    const auto postForChannel = [&]
    {
        parameter.pendingChannelValue.post (value);
        parameterChannelsPending.store (true);
    };

    // In "queue" mode the widget's tree takes the value; in the other modes
    // the GUI sync carries the channel into it, and while no orchestra runs
    // (before the host first prepares it, or with a document that does not
    // compile) there is no sync: the tree takes it then too. While another
    // thread runs blocks, the channel's value waits for its next block,
    // which writes it before its control periods: no lock is taken.
    if (blocksRunElsewhere())
    {
        if (guiUpdateMode == 0 || ! compileSucceeded())
            postForTree();

        postForChannel();
        return;
    }

    // Never waits: a busy lock leaves the value for the next block or tick.
    const juce::ScopedTryLock lock (getCallbackLock());

    if (guiUpdateMode == 0 || (lock.isLocked() && getCompiledCsound() == nullptr))
        postForTree();

    // Before the orchestra starts, the value waits for its first block.
    if (! lock.isLocked() || getRunningCsound() == nullptr)
    {
        postForChannel();
        return;
    }

    // An older pending value must not overwrite this one later.
    float older = 0.0f;
    parameter.pendingChannelValue.take (older);
    writeParameterChannel (parameter, value);
}

void VorristPluginProcessor::writeParameterChannel (const HostParameter& parameter, float value)
{
    auto* const csound = getRunningCsound();

    if (csound == nullptr)
        return;

    // A text list's channel is a string channel: a number written under its
    // name would make the orchestra's next read of the text fail.
    if (parameter.sendsText())
    {
        if (const auto text = parameter.getChoice (value); text.isNotEmpty())
            setStringChannel (*csound, parameter.channel.toRawUTF8(), text);
    }
    else
        csound->SetControlChannel (parameter.channel.toRawUTF8(), value);
}

void VorristPluginProcessor::writePendingParameterChannels()
{
    // Read before it is taken: most blocks find nothing pending, and a plain
    // read costs them no locked instruction.
    if (getRunningCsound() == nullptr || ! parameterChannelsPending.load (std::memory_order_relaxed)
        || ! parameterChannelsPending.exchange (false))
        return;

    for (auto* wrapper : vorristParameters)
    {
        float value = 0.0f;

        if (wrapper->hostParameter->pendingChannelValue.take (value))
            writeParameterChannel (*wrapper->hostParameter, value);
    }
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

        writePendingParameterChannels();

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
    writePendingParameterChannels();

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
