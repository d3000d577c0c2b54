// The widget values that the plug-in state and the preset files store and
// give back: one routine that collects them and one that applies them, each
// told which of the two it serves.

#include "VorristPluginProcessor.h"

#include "EngineStringChannel.h"
#include "TextListItems.h"
#include "JsonForms.h"
#include "FileUtilities.h"
#include "WidgetData.h"
#include "WidgetValueSlots.h"

#include <cmath>
#include <unordered_map>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;
using Use = VorristPluginProcessor::WidgetValueUse;

const juce::String zoomChannel { "PluginResizerCombBox" };
const juce::String presetComboChannel { "PRESET_COMBOBOX" };

int truncated (const juce::ValueTree& widget, const juce::Identifier& property)
{
    return FileUtilities::truncateToInt (W::getNumProp (widget, property));
}

bool isListWidget (const juce::String& type)
{
    return type == types::combobox || type == types::listbox;
}

bool isStringChannelWidget (const juce::ValueTree& widget, const juce::String& type)
{
    return isListWidget (type) && W::getStringProp (widget, ids::channeltype) == "string";
}

// Text of bytes that should be UTF-8; what is not becomes U+FFFD.
juce::String fromBytes (const std::string& bytes)
{
    if (juce::CharPointer_UTF8::isValidString (bytes.data(), static_cast<int> (bytes.size())))
        return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));

    const auto valid = JsonForms::validUtf8 (bytes);
    return juce::String::fromUTF8 (valid.data(), static_cast<int> (valid.size()));
}

// The full path of a file name given in a widget, resolved in the document's
// folder, with forward slashes.
juce::String resolvePath (const juce::File& documentFolder, const juce::String& name)
{
    return documentFolder.getChildFile (name).getFullPathName().replaceCharacter ('\\', '/');
}

using StringHash = VorristPluginProcessor::TextHash;

// Collected values in order, one per channel.
class ValueList
{
public:
    explicit ValueList (std::vector<VorristPluginProcessor::WidgetValue>& v) : values (v)
    {
        for (size_t i = 0; i < values.size(); ++i)
            positions.emplace (values[i].channel, i);
    }

    void put (const juce::String& channel, const juce::var& value)
    {
        if (channel.isEmpty())
            return;

        if (const auto found = positions.find (channel); found != positions.end())
        {
            values[found->second].value = value;
            return;
        }

        positions.emplace (channel, values.size());
        values.push_back ({ channel, value });
    }

    void putNumber (const juce::String& channel, float value)
    {
        put (channel, static_cast<double> (value));
    }

private:
    std::vector<VorristPluginProcessor::WidgetValue>& values;
    std::unordered_map<juce::String, size_t, StringHash> positions;
};
} // namespace

PluginParameter* VorristPluginProcessor::findSlotParameter (const juce::ValueTree& widget, const WidgetValueSlot& slot) const
{
    if (! slot.hasParameter)
        return nullptr;

    auto* wrapper = findVorristParameter (widget.getProperty (ids::name).toString() + slot.suffix);

    // Only the wrapper bound to this very widget carries its value.
    return wrapper != nullptr && wrapper->hostParameter->widgetTree == widget ? wrapper : nullptr;
}

bool VorristPluginProcessor::collectWidgetValues (WidgetValueUse use, std::vector<WidgetValue>& values,
                                                  std::optional<OrchestraStateData::Text>* stateData,
                                                  std::vector<juce::ValueTree>* widgetsRead)
{
    // What the host set reaches the channels and the trees only with the
    // next block or timer tick: a save right after automation must not miss
    // it.
    applyPendingParameterWrites();

    // The message thread never waits for the lock: the widget list and the
    // engine's channel values are copied by the blocks, or under the lock a
    // slice at a time; all else is done after. While it is busy, the values
    // the controls hold (their host parameters', their trees') stand in.
    std::vector<std::vector<WidgetValueSlot>> slotsOf;

    const auto plan = [&slotsOf] (const std::vector<juce::ValueTree>& widgets)
    {
        std::vector<ChannelRead> reads;
        slotsOf.clear();
        slotsOf.reserve (widgets.size());

        for (const auto& widget : widgets)
        {
            auto slots = WidgetValueSlots::describe (widget);
            const auto kind = slots.empty() ? WidgetValueSlot::Kind::other : slots.front().kind;

            // A text editor's text, a file button's path and a text list's
            // chosen text are read from their string channels.
            if (kind == WidgetValueSlot::Kind::text || kind == WidgetValueSlot::Kind::path
                || isStringChannelWidget (widget, W::getStringProp (widget, ids::type)))
            {
                if (! slots.empty())
                    reads.push_back ({ slots.front().channel, true });
            }
            else if (W::getStringProp (widget, ids::channeltype) != "string")
            {
                for (const auto& slot : slots)
                    if (slot.inChannel && ! W::getProperty (widget, slot.property).isString())
                        reads.push_back ({ slot.channel, false });
            }

            slotsOf.push_back (std::move (slots));
        }

        return reads;
    };

    auto reading = readEngine (plan, stateData != nullptr);
    const auto& widgets = reading.widgets;
    const auto& requests = reading.reads;
    const auto& numbers = reading.numbers;
    const auto& texts = reading.texts;

    if (stateData != nullptr)
        *stateData = std::move (reading.stateData);

    std::unordered_map<juce::String, double, StringHash> channelNumbers;
    std::unordered_map<juce::String, juce::String, StringHash> channelTexts;

    for (size_t i = 0; i < requests.size(); ++i)
    {
        if (numbers[i].has_value())
            channelNumbers[requests[i].channel] = *numbers[i];
        else if (texts[i].has_value())
            channelTexts[requests[i].channel] = fromBytes (*texts[i]);
    }

    // While the orchestra runs, what it reads is the value, unless the host
    // set one that still waits for the channel.
    const auto readNumber = [&] (const juce::ValueTree& widget, const WidgetValueSlot& slot)
    {
        const auto* wrapper = findSlotParameter (widget, slot);
        const auto hasNumber = wrapper != nullptr && ! wrapper->hostParameter->sendsText();

        if (const auto found = channelNumbers.find (slot.channel); found != channelNumbers.end()
            && ! (hasNumber && wrapper->hostParameter->pendingChannelValue.isPending()))
            return static_cast<float> (found->second);

        return hasNumber ? wrapper->hostParameter->getCurrentValue() : W::getNumProp (widget, slot.property);
    };

    const auto readText = [&] (const juce::ValueTree& widget, const WidgetValueSlot& slot)
    {
        if (const auto found = channelTexts.find (slot.channel); found != channelTexts.end())
            return found->second;

        // Before the orchestra runs, the item its parameter chose.
        if (const auto* wrapper = findSlotParameter (widget, slot); wrapper != nullptr && wrapper->hostParameter->sendsText())
            if (const auto text = wrapper->hostParameter->getChoice (wrapper->hostParameter->getCurrentValue());
                text.isNotEmpty())
                return text;

        return W::getStringProp (widget, slot.property);
    };

    const auto forPreset = use == WidgetValueUse::preset;
    const auto documentFolder = currentCsdFile.getParentDirectory();
    const auto presetName = getCurrentPresetName();
    ValueList list (values);

    for (size_t index = 0; index < widgets.size(); ++index)
    {
        const auto& widget = widgets[index];
        const auto channel = W::getStringProp (widget, ids::channel);

        if (channel.isEmpty())
            continue;

        if (forPreset && (truncated (widget, ids::presetignore) != 0 || channel == zoomChannel))
            continue;

        const auto type = W::getStringProp (widget, ids::type);
        const auto fileType = W::getStringProp (widget, ids::filetype);
        const auto& slots = slotsOf[index];
        const auto kind = slots.empty() ? WidgetValueSlot::Kind::other : slots.front().kind;

        if (kind == WidgetValueSlot::Kind::text)
        {
            // The whole text, however long, as the orchestra reads it.
            list.put (channel, readText (widget, slots.front()));
        }
        else if (forPreset && channel == presetComboChannel)
        {
            continue;
        }
        else if (kind == WidgetValueSlot::Kind::path)
        {
            // The state honours presetIgnore only here, and any part of it.
            const auto ignored = ! forPreset && W::getNumProp (widget, ids::presetignore) != 0.0f;
            const auto file = readText (widget, slots.front());

            if (! ignored && truncated (widget, ids::ignorelastdir) == 0 && file.length() >= 3)
                list.put (channel, resolvePath (documentFolder, file));
        }
        else if (! slots.empty() && slots.front().isPairPart())
        {
            for (const auto& slot : slots)
                list.putNumber (slot.channel, readNumber (widget, slot));
        }
        else if (fileType.contains ("snaps") && (type == types::combobox || (! forPreset && type == types::listbox)))
        {
            // A preset-listing combo box is in no preset; the state keeps the
            // current preset name for it.
            if (! forPreset)
                list.put (channel, presetName.isNotEmpty() ? presetName : W::getProperty (widget, ids::value).toString());
        }
        else if (! forPreset && type == types::presetbutton)
        {
            list.put (channel, W::getProperty (widget, ids::value).toString());
        }
        else if (isStringChannelWidget (widget, type) && ! slots.empty())
        {
            list.put (channel, readText (widget, slots.front()));
        }
        else if (! slots.empty())
        {
            list.putNumber (channel, readNumber (widget, slots.front()));
        }
    }

    if (widgetsRead != nullptr)
        *widgetsRead = widgets;

    return reading.complete;
}

//==============================================================================
void VorristPluginProcessor::applyWidgetValues (WidgetValueUse use, const std::vector<StoredValue>& values,
                                                AppliedValues& applied, std::vector<juce::ValueTree>* widgetsRead)
{
    auto& writes = applied.parameters;
    auto& choices = applied.choices;

    // The trees take the values later (writeAppliedValues): a choice's copy
    // of its widget has them at once.
    const auto setTree = [&applied] (const juce::ValueTree& widget, const juce::Identifier& name, const juce::var& value)
    { applied.trees.push_back ({ widget, name, value }); };

    const auto choose = [&choices] (const juce::ValueTree& widget, const juce::String& parameterId,
                                    const juce::String& channel, const juce::Identifier& name, const juce::var& value)
    {
        auto copy = widget.createCopy();
        W::setProperty (copy, name, value);
        choices.push_back ({ std::move (copy), parameterId, channel });
    };

    const auto widgets = readWidgetList();

    if (widgetsRead != nullptr)
        *widgetsRead = widgets;

    const auto forPreset = use == WidgetValueUse::preset;
    const auto documentFolder = currentCsdFile.getParentDirectory();
    const auto source = forPreset ? juce::String ("The preset") : juce::String ("The saved state");
    std::vector<bool> consumed (values.size(), false);

    // Every widget on a channel takes the channel's value, so that widgets
    // sharing a channel agree when the channels are written from them.
    std::unordered_map<juce::String, std::vector<juce::ValueTree>, StringHash> widgetsByChannel;

    for (const auto& widget : widgets)
        if (const auto channel = W::getStringProp (widget, ids::channel); channel.isNotEmpty())
            widgetsByChannel[channel].push_back (widget);

    // Where each channel's values stand, in order.
    std::unordered_map<juce::String, std::vector<size_t>, StringHash> valuesByChannel;

    for (size_t i = 0; i < values.size(); ++i)
        valuesByChannel[values[i].channel].push_back (i);

    // The value stored under a pair's second channel; a value of another
    // name right after the first one only when it belongs to no widget (as
    // in states saved before the channel was renamed).
    const auto findSecond = [&] (size_t first, const juce::String& channel) -> const StoredValue*
    {
        if (channel.isEmpty())
            return nullptr;

        if (const auto found = valuesByChannel.find (channel); found != valuesByChannel.end())
        {
            for (const auto i : found->second)
            {
                if (i != first)
                {
                    consumed[i] = true;
                    return &values[i];
                }
            }
        }

        const auto next = first + 1;

        if (next < values.size() && widgetsByChannel.count (values[next].channel) == 0)
        {
            consumed[next] = true;
            return &values[next];
        }

        return nullptr;
    };

    const auto numberOf = [&] (const StoredValue& value) -> std::optional<float>
    {
        if (value.number.has_value() && std::isfinite (*value.number))
            return value.number;

        logMessage (source + " holds no usable number for the channel \"" + value.channel
                    + "\"; the widget is left as it is");
        return std::optional<float>();
    };

    // A stored number brought into the range of the slot (and to an item),
    // as the parameter that carries it takes it.
    const auto inRange = [&] (const juce::ValueTree& widget, const WidgetValueSlot& slot, float number)
    {
        if (const auto* wrapper = findSlotParameter (widget, slot); wrapper != nullptr && ! wrapper->hostParameter->sendsText())
            return wrapper->hostParameter->limit (number);

        return slot.bringIntoRange (number).value_or (number);
    };

    const auto apply = [&] (juce::ValueTree widget, size_t index)
    {
        const auto& stored = values[index];
        const auto type = W::getStringProp (widget, ids::type);
        const auto name = widget.getProperty (ids::name).toString();
        const auto channel = W::getStringProp (widget, ids::channel);
        const auto fileType = W::getStringProp (widget, ids::filetype);
        const auto slots = WidgetValueSlots::describe (widget);

        if (channel == zoomChannel)
        {
            if (! forPreset)
                currentZoomId = stored.text.getIntValue();
            else if (stored.number.has_value())
                currentZoomId = FileUtilities::truncateToInt (*stored.number);
        }

        if (type == types::texteditor)
        {
            setTree (widget, ids::text, stored.text);
            choose (widget, name, channel, ids::text, stored.text);
        }
        else if (type == types::combobox && fileType.contains ("snaps"))
        {
            if (! forPreset)
            {
                setCurrentPresetName (stored.text);
                setTree (widget, ids::value, stored.text);
                applied.texts.emplace_back (channel, stored.text);
            }
        }
        else if (! forPreset && type == types::presetbutton)
        {
            setCurrentPresetName (stored.text);
            setTree (widget, ids::value, stored.text);
            applied.texts.emplace_back (channel, stored.text);
        }
        else if (isStringChannelWidget (widget, type))
        {
            // The selection only: the items stay as the document gives them.
            if (! stored.isText && TextListItems::isTextList (widget))
                logMessage (source + " gives the number " + stored.text + " for \"" + channel
                            + "\", which chooses one of its texts: it needs the text of an item");

            setTree (widget, ids::value, stored.text);

            if (TextListItems::isTextList (widget))
                choose (widget, name, channel, ids::value, stored.text);
        }
        else if (type == types::filebutton)
        {
            if (truncated (widget, ids::ignorelastdir) == 0)
            {
                const auto path = resolvePath (documentFolder, stored.text.replaceCharacter ('\\', '/'));
                setTree (widget, ids::file, path);

                // Its string channel gets the path, as a choice in its dialog sends it.
                const auto mode = W::getStringProp (widget, ids::mode);

                if (W::getStringProp (widget, ids::channeltype) == "string"
                    && (mode == "file" || mode == "save" || mode == "directory"))
                    choose (widget, name, channel, ids::file, path);
            }
        }
        else if (! slots.empty() && slots.front().isPairPart())
        {
            // Both values within the range.
            const StoredValue* parts[] = { &stored, slots.size() > 1 ? findSecond (index, slots[1].channel) : nullptr };
            std::optional<float> numbers[2];

            for (size_t part = 0; part < slots.size() && part < 2; ++part)
                if (parts[part] != nullptr)
                    if (const auto number = numberOf (*parts[part]))
                        numbers[part] = inRange (widget, slots[part], *number);

            // A preset's range slider has its low value not above its high
            // one. A state gives back what the host's two parameters held,
            // which the host sets one by one.
            if (forPreset && numbers[0].has_value() && slots.front().kind == WidgetValueSlot::Kind::number
                && W::getStringProp (widget, ids::type) != types::xypad)
            {
                const auto high = numbers[1].has_value() ? *numbers[1] : W::getNumProp (widget, slots.size() > 1 ? slots[1].property : ids::maxvalue);

                if (slots.size() > 1 && *numbers[0] > high)
                    numbers[0] = high;
            }

            for (size_t part = 0; part < slots.size() && part < 2; ++part)
            {
                if (! numbers[part].has_value())
                    continue;

                setTree (widget, slots[part].property, static_cast<double> (*numbers[part]));

                if (slots[part].hasParameter)
                    writes.push_back ({ name + slots[part].suffix, *numbers[part], {} });
                else if (slots[part].inChannel)
                    writes.push_back ({ {}, *numbers[part], slots[part].channel });
            }
        }
        else if (const auto number = numberOf (stored))
        {
            const auto value = slots.empty() ? *number : inRange (widget, slots.front(), *number);

            if (fileType != "preset" && fileType != "*.snaps"
                && W::getStringProp (widget, ids::channeltype) != "string")
                setTree (widget, ids::value, static_cast<double> (value));

            // A value no host parameter carries goes into the channel itself.
            const auto carried = ! slots.empty() && slots.front().hasParameter;
            writes.push_back ({ carried ? name : juce::String(), value, carried || slots.empty() ? juce::String() : channel });
        }
    };

    for (size_t i = 0; i < values.size(); ++i)
    {
        if (consumed[i])
            continue;

        if (const auto found = widgetsByChannel.find (values[i].channel); found != widgetsByChannel.end())
            for (const auto& widget : found->second)
                apply (widget, i);
    }
}

VorristPluginProcessor::ParameterIndex VorristPluginProcessor::indexParameters() const
{
    ParameterIndex wrappers;

    for (auto* wrapper : vorristParameters)
        wrappers[wrapper->parameterId].push_back (wrapper);

    return wrappers;
}

void VorristPluginProcessor::writeParameters (const std::vector<ParameterWrite>& writes)
{
    // Every wrapper of an identifier, found without a walk of all of them
    // for each write.
    std::optional<ParameterIndex> wrappers;

    for (const auto& write : writes)
    {
        if (! std::isfinite (write.value))
            continue;

        if (write.parameterId.isEmpty())
        {
            writeWidgetChannel (write.channel, write.value);
            continue;
        }

        if (! wrappers.has_value())
            wrappers = indexParameters();

        if (const auto found = wrappers->find (write.parameterId); found != wrappers->end())
            for (auto* wrapper : found->second)
                wrapper->setWidgetValue (write.value);
    }
}

void VorristPluginProcessor::writeAppliedValues (AppliedValues& applied)
{
    // The trees first, so that the widgets show the values when the host
    // hears of them; then the channels: the host parameters' writes, which
    // wait for the next block while a block runs, and the others in order
    // with the editor's writes.
    writeWidgetTrees (std::move (applied.trees));
    writeParameters (applied.parameters);

    for (const auto& [channel, text] : applied.texts)
        writeWidgetStringChannel (channel, text, false);

    applyTextChoices (applied.choices, true);
}

void VorristPluginProcessor::applyTextChoices (const std::vector<TextChoice>& choices, bool writeChannels)
{
    std::optional<ParameterIndex> wrappers;

    for (const auto& choice : choices)
    {
        if (! TextListItems::isTextList (choice.widget))
        {
            // A text editor's text, or a file button's path.
            if (writeChannels)
                writeWidgetStringChannel (choice.channel,
                                          W::getStringProp (choice.widget, W::getStringProp (choice.widget, ids::type)
                                                                                     == types::filebutton
                                                                                 ? ids::file
                                                                                 : ids::text));

            continue;
        }

        const auto items = TextListItems::read (choice.widget, *this);
        const auto value = W::getStringProp (choice.widget, ids::value);

        if (writeChannels)
            writeWidgetStringChannel (choice.channel, items.chosenText (value));

        // The host hears of the selection, inside a gesture; the channel
        // holds its text (or gets it with the others after a restore).
        if (const auto item = items.choose (value); item >= 0)
        {
            if (! wrappers.has_value())
                wrappers = indexParameters();

            if (const auto found = wrappers->find (choice.parameterId); found != wrappers->end())
                for (auto* wrapper : found->second)
                    if (wrapper->hostParameter->sendsText())
                        wrapper->reportEngineValue (static_cast<float> (item + 1));
        }
    }
}
