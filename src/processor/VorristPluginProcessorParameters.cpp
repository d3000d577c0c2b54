// Host parameters: one wrapper per control widget value, the channel writes
// of the host parameters and the values they leave pending.

#include "VorristPluginProcessor.h"

#include "EngineStringChannel.h"
#include "TextListItems.h"
#include "WidgetData.h"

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

    const ControlWidgetStrings controlTypes;

    for (int i = 0; i < widgetTree.getNumChildren(); ++i)
    {
        const auto widget = widgetTree.getChild (i);
        const auto type = W::getStringProp (widget, ids::type);

        if (! controlTypes.contains (type))
            continue;

        const auto automatable = W::getNumProp (widget, ids::automatable) != 0.0f;
        auto prefix = W::getStringProp (widget, ids::valueprefix);
        auto postfix = W::getStringProp (widget, ids::valuepostfix);
        const auto name = widget.getProperty (ids::name).toString();
        const auto channel = W::getStringProp (widget, ids::channel);
        const auto number = [&widget] (const juce::Identifier& property) { return W::getNumProp (widget, property); };

        const auto make = [&] (const juce::String& channelName, const juce::String& suffix, float min, float max,
                               float value, float increment, float skew, const juce::String& valuePrefix,
                               const juce::String& valuePostfix, bool isCombo)
        {
            return std::make_unique<PluginParameter> (this, widget, channelName, name + suffix, min, max, value,
                                                             increment, skew, automatable, valuePrefix, valuePostfix,
                                                             isCombo);
        };

        if (type == types::xypad || type.contains ("range"))
        {
            const auto channels = W::getProperty (widget, ids::channel);

            if (! channels.isArray() || channels.size() < 2)
                continue;

            const auto first = channels[0].toString();
            const auto second = channels[1].toString();
            std::unique_ptr<PluginParameter> low, high;

            // Both start at the values the widget shows.
            if (type == types::xypad)
            {
                low = make (first, "_x", number (ids::minx), number (ids::maxx), number (ids::valuex),
                            number (ids::increment), 1.0f, getElement (widget, ids::valueprefix, 0),
                            getElement (widget, ids::valuepostfix, 0), false);
                high = make (second, "_y", number (ids::miny), number (ids::maxy), number (ids::valuey),
                             number (ids::increment), 1.0f, getElement (widget, ids::valueprefix, 1),
                             getElement (widget, ids::valuepostfix, 1), false);
            }
            else
            {
                low = make (first, "_min", number (ids::min), number (ids::max), number (ids::minvalue),
                            number (ids::increment), number (ids::sliderskew), prefix, postfix, false);
                high = make (second, "_max", number (ids::min), number (ids::max), number (ids::maxvalue),
                             number (ids::increment), number (ids::sliderskew), prefix, postfix, false);
            }

            addVorristParameter (std::move (low));
            addVorristParameter (std::move (high));
        }
        else if ((type == types::combobox || type == types::optionbutton) && channel.isNotEmpty())
        {
            if (W::getStringProp (widget, ids::channeltype) == "string")
            {
                // Its value is an item number; the item's text is what the
                // channel gets. A preset box has no items to choose: its
                // parameter leaves the channel to the preset name.
                const auto items = TextListItems::isTextList (widget) ? TextListItems::read (widget, *this)
                                                                       : TextListItems();
                const auto chosen = items.choose (W::getStringProp (widget, ids::value));
                auto wrapper = make (channel, {}, number (ids::min), static_cast<float> (juce::jmax (1, items.size())),
                                     static_cast<float> (chosen + 1), 1.0f, 1.0f, {}, {}, false);
                wrapper->hostParameter->setChoices (items.sent);
                addVorristParameter (std::move (wrapper));
            }
            else
            {
                addVorristParameter (make (channel, {}, number (ids::min), number (ids::comborange),
                                           number (ids::value), 1.0f, 1.0f, {}, {}, true));
            }
        }
        else if (type == types::encoder && channel.isNotEmpty())
        {
            // The encoder steps from wherever it stands, so the host moves it
            // freely over its range (0 to 1 when it has none) and starts at
            // its value.
            const auto hasRange = number (ids::max) > number (ids::min);
            addVorristParameter (make (channel, {}, hasRange ? number (ids::min) : 0.0f,
                                       hasRange ? number (ids::max) : 1.0f, number (ids::value), 0.0f, 1.0f, prefix,
                                       postfix, false));
        }
        else if (type.contains ("slider") && channel.isNotEmpty())
        {
            addVorristParameter (make (channel, {}, number (ids::min), number (ids::max), number (ids::value),
                                       number (ids::increment), number (ids::sliderskew), prefix, postfix, false));
        }
        else
        {
            if (type.contains ("button") || type.contains ("checkbox"))
                prefix = postfix = {};

            if (channel.isNotEmpty())
                addVorristParameter (make (channel, {}, 0.0f, 1.0f, number (ids::value), 1.0f, 1.0f, prefix, postfix,
                                           false));
        }
    }
}

void VorristPluginProcessor::addVorristParameter (std::unique_ptr<PluginParameter> wrapper)
{
    if (wrapper == nullptr)
        return;

    if (wrapper->isAutomatable)
    {
        if (! hostParameterIds.insert (wrapper->parameterId).second)
            logMessage ("Two automatable widgets give the host parameter \"" + wrapper->parameterId
                        + "\"; hosts may reach only the first. Give one of them another channel.");

        wrapper->ownedByProcessor = true;
        addParameter (wrapper->ownedHostParameter.release());
    }

    vorristParameters.add (wrapper.release());
}

PluginParameter* VorristPluginProcessor::findVorristParameter (const juce::String& parameterId) const
{
    for (auto* wrapper : vorristParameters)
        if (wrapper->parameterId == parameterId)
            return wrapper;

    return nullptr;
}

//==============================================================================
void VorristPluginProcessor::setVorristParameter (HostParameter& parameter, float value)
{
    if (guiUpdateMode == 0)
    {
        parameter.pendingTreeValue.post (value);
        parameterTreesPending.store (true);
    }

    // Never waits: a busy lock leaves the value for the next block or tick.
    const juce::ScopedTryLock lock (getCallbackLock());

    if (! lock.isLocked())
    {
        parameter.pendingChannelValue.post (value);
        parameterChannelsPending.store (true);
        return;
    }

    // Before the orchestra starts, the value waits for its first block.
    if (csound == nullptr)
    {
        parameter.pendingChannelValue.post (value);
        parameterChannelsPending.store (true);
        return;
    }

    // An older pending value must not overwrite this one later.
    float older = 0.0f;
    parameter.pendingChannelValue.take (older);
    writeParameterChannel (parameter, value);
}

void VorristPluginProcessor::writeParameterChannel (const HostParameter& parameter, float value)
{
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
    if (csound == nullptr || ! parameterChannelsPending.exchange (false))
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
    if (! parameterChannelsPending.load() && ! parameterTreesPending.load())
        return;

    // The message thread never waits for the lock: the values wait while it
    // is busy.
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
            wrapper->hostParameter->writeValueToTree (value);
    }
}

std::vector<std::pair<juce::String, juce::var>> VorristPluginProcessor::getParameterChannelValues()
{
    std::vector<std::pair<juce::String, juce::var>> values;
    const juce::ScopedLock lock (getCallbackLock());

    if (csound == nullptr || csCompileResult != 0)
        return values;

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

    if (csound == nullptr || csCompileResult != 0)
        return;

    for (const auto& [channel, value] : values)
    {
        if (value.isString())
            setStringChannel (*csound, channel.toRawUTF8(), value.toString());
        else
            csound->SetControlChannel (channel.toRawUTF8(), static_cast<double> (value));
    }
}

void VorristPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    writePendingParameterChannels();
    EngineProcessor::processBlock (buffer, midiMessages);
}

void VorristPluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages)
{
    writePendingParameterChannels();
    EngineProcessor::processBlock (buffer, midiMessages);
}
