// The widget values that the plug-in state and the preset files store and
// give back: one routine that collects them and one that applies them, each
// told which of the two it serves.

#include "VorristPluginProcessor.h"

#include "EngineStringChannel.h"
#include "TextListItems.h"
#include "VorristJson.h"
#include "FileUtilities.h"
#include "WidgetData.h"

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

// The widget's second channel name; empty when it has none.
juce::String getSecondChannel (const juce::ValueTree& widget)
{
    const auto channels = W::getProperty (widget, ids::channel);

    if (const auto* names = channels.getArray(); names != nullptr && names->size() >= 2)
        return names->getReference (1).toString();

    return {};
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

    const auto valid = VorristJson::validUtf8 (bytes);
    return juce::String::fromUTF8 (valid.data(), static_cast<int> (valid.size()));
}

// The full path of a file name given in a widget, resolved in the document's
// folder, with forward slashes.
juce::String resolvePath (const juce::File& documentFolder, const juce::String& name)
{
    return documentFolder.getChildFile (name).getFullPathName().replaceCharacter ('\\', '/');
}

struct StringHash
{
    size_t operator() (const juce::String& text) const noexcept { return static_cast<size_t> (text.hash()); }
};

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

void VorristPluginProcessor::collectWidgetValues (WidgetValueUse use, std::vector<WidgetValue>& values)
{
    // What the host set reaches the widgets only with the next timer tick
    // or GUI sync: a save right after automation must not miss it.
    applyPendingParameterWrites();
    const auto syncsChannels = guiUpdateMode != 0 && csound != nullptr && csCompileResult == 0;

    const auto numberOf = [&] (const juce::ValueTree& widget, const juce::Identifier& property,
                               const juce::String& channel)
    {
        if (syncsChannels && channel.isNotEmpty() && ! W::getProperty (widget, property).isString()
            && W::getStringProp (widget, ids::channeltype) != "string")
        {
            int error = 0;
            const auto value = csound->GetControlChannel (channel.toRawUTF8(), &error);

            if (error == CSOUND_SUCCESS)
                return static_cast<float> (value);
        }

        return W::getNumProp (widget, property);
    };

    const auto forPreset = use == WidgetValueUse::preset;
    const auto documentFolder = currentCsdFile.getParentDirectory();
    ValueList list (values);

    for (const auto& widget : widgetTree)
    {
        const auto channel = W::getStringProp (widget, ids::channel);

        if (channel.isEmpty())
            continue;

        if (forPreset && (truncated (widget, ids::presetignore) != 0 || channel == zoomChannel))
            continue;

        const auto type = W::getStringProp (widget, ids::type);
        const auto fileType = W::getStringProp (widget, ids::filetype);

        if (type == types::texteditor)
        {
            list.put (channel, W::getStringProp (widget, ids::text));
        }
        else if (forPreset && channel == presetComboChannel)
        {
            continue;
        }
        else if (type == types::filebutton && ! fileType.contains ("snaps"))
        {
            // The state honours presetIgnore only here, and any part of it.
            const auto ignored = ! forPreset && W::getNumProp (widget, ids::presetignore) != 0.0f;
            const auto file = W::getStringProp (widget, ids::file);

            if (! ignored && truncated (widget, ids::ignorelastdir) == 0 && file.length() >= 3)
                list.put (channel, resolvePath (documentFolder, file));
        }
        else if (type.contains ("range") || type == types::xypad)
        {
            const auto isPad = type == types::xypad;
            const auto second = getSecondChannel (widget);
            const auto first = second.isNotEmpty() ? channel : juce::String();
            list.putNumber (channel, numberOf (widget, isPad ? ids::valuex : ids::minvalue, first));
            list.putNumber (second, numberOf (widget, isPad ? ids::valuey : ids::maxvalue, second));
        }
        else if (fileType.contains ("snaps") && (type == types::combobox || (! forPreset && type == types::listbox)))
        {
            // A preset-listing combo box is in no preset; the state keeps the
            // current preset name for it.
            if (! forPreset)
                list.put (channel, currentPresetName.isNotEmpty() ? currentPresetName
                                                                  : W::getProperty (widget, ids::value).toString());
        }
        else if (! forPreset && type == types::presetbutton)
        {
            list.put (channel, W::getProperty (widget, ids::value).toString());
        }
        else if (isStringChannelWidget (widget, type))
        {
            juce::String text;

            if (csound != nullptr)
                if (const auto bytes = EngineStringChannel::read (csound->GetCsound(), channel.toRawUTF8()))
                    text = fromBytes (*bytes);

            list.put (channel, text);
        }
        else
        {
            list.putNumber (channel, numberOf (widget, ids::value, channel));
        }
    }
}

//==============================================================================
void VorristPluginProcessor::applyWidgetValues (WidgetValueUse use, const std::vector<StoredValue>& values,
                                                std::vector<ParameterWrite>& writes,
                                                std::vector<TextChoice>& choices)
{
    const auto forPreset = use == WidgetValueUse::preset;
    const auto documentFolder = currentCsdFile.getParentDirectory();
    const auto source = forPreset ? juce::String ("The preset") : juce::String ("The saved state");
    std::vector<bool> consumed (values.size(), false);

    // Every widget on a channel takes the channel's value, so that widgets
    // sharing a channel agree when the channels are written from them.
    std::unordered_map<juce::String, std::vector<juce::ValueTree>, StringHash> widgetsByChannel;

    for (const auto& widget : widgetTree)
        if (const auto channel = W::getStringProp (widget, ids::channel); channel.isNotEmpty())
            widgetsByChannel[channel].push_back (widget);

    // The value stored under a pair's second channel; a value of another
    // name right after the first one only when it belongs to no widget (as
    // in states saved before the channel was renamed).
    const auto findSecond = [&] (size_t first, const juce::String& channel) -> const StoredValue*
    {
        if (channel.isEmpty())
            return nullptr;

        for (size_t i = 0; i < values.size(); ++i)
        {
            if (i != first && values[i].channel == channel)
            {
                consumed[i] = true;
                return &values[i];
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

    const auto apply = [&] (juce::ValueTree widget, size_t index)
    {
        const auto& stored = values[index];
        const auto type = W::getStringProp (widget, ids::type);
        const auto name = widget.getProperty (ids::name).toString();
        const auto channel = W::getStringProp (widget, ids::channel);
        const auto fileType = W::getStringProp (widget, ids::filetype);

        if (channel == zoomChannel)
        {
            if (! forPreset)
                currentZoomId = stored.text.getIntValue();
            else if (stored.number.has_value())
                currentZoomId = FileUtilities::truncateToInt (*stored.number);
        }

        if (type == types::texteditor)
        {
            W::setProperty (widget, ids::text, stored.text);
            choices.push_back ({ widget.createCopy(), name, channel });
        }
        else if (type == types::combobox && fileType.contains ("snaps"))
        {
            if (! forPreset)
            {
                currentPresetName = stored.text;
                W::setProperty (widget, ids::value, stored.text);
            }
        }
        else if (! forPreset && type == types::presetbutton)
        {
            currentPresetName = stored.text;
            W::setProperty (widget, ids::value, stored.text);
            writeWidgetStringChannel (channel, stored.text, false);
        }
        else if (isStringChannelWidget (widget, type))
        {
            // The selection only: the items stay as the document gives them.
            W::setProperty (widget, ids::value, stored.text);

            if (TextListItems::isTextList (widget))
                choices.push_back ({ widget.createCopy(), name, channel });
        }
        else if (type == types::filebutton)
        {
            if (truncated (widget, ids::ignorelastdir) == 0)
                W::setProperty (widget, ids::file, resolvePath (documentFolder, stored.text.replaceCharacter ('\\', '/')));
        }
        else if (type == types::hrange || type == types::vrange || type == types::xypad)
        {
            const auto isPad = type == types::xypad;

            const auto applyPart = [&] (const StoredValue* value, const juce::Identifier& property, const char* suffix)
            {
                if (value == nullptr)
                    return;

                if (const auto number = numberOf (*value))
                {
                    W::setNumProp (widget, property, *number);
                    writes.push_back ({ name + suffix, *number });
                }
            };

            applyPart (&stored, isPad ? ids::valuex : ids::minvalue, isPad ? "_x" : "_min");
            applyPart (findSecond (index, getSecondChannel (widget)), isPad ? ids::valuey : ids::maxvalue,
                       isPad ? "_y" : "_max");
        }
        else if (const auto number = numberOf (stored))
        {
            if (fileType != "preset" && fileType != "*.snaps"
                && W::getStringProp (widget, ids::channeltype) != "string")
                W::setNumProp (widget, ids::value, *number);

            writes.push_back ({ name, *number });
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

void VorristPluginProcessor::writeParameters (const std::vector<ParameterWrite>& writes)
{
    for (const auto& write : writes)
    {
        if (! std::isfinite (write.value))
            continue;

        for (auto* wrapper : vorristParameters)
            if (wrapper->parameterId == write.parameterId)
                wrapper->setWidgetValue (write.value);
    }
}

void VorristPluginProcessor::applyTextChoices (const std::vector<TextChoice>& choices, bool writeChannels)
{
    for (const auto& choice : choices)
    {
        if (! TextListItems::isTextList (choice.widget))
        {
            if (writeChannels)
                writeWidgetStringChannel (choice.channel, W::getStringProp (choice.widget, ids::text));

            continue;
        }

        const auto items = TextListItems::read (choice.widget, *this);
        const auto value = W::getStringProp (choice.widget, ids::value);

        if (writeChannels)
            writeWidgetStringChannel (choice.channel, items.chosenText (value));

        // The host shows the selection; the channel already holds its text.
        if (const auto item = items.choose (value); item >= 0)
            for (auto* wrapper : vorristParameters)
                if (wrapper->parameterId == choice.parameterId && wrapper->hostParameter->sendsText())
                    wrapper->hostParameter->holdEngineValue (static_cast<float> (item + 1));
    }
}
