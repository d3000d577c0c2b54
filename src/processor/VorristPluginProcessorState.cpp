// The plug-in state the host keeps with its project: the framework's binary
// XML form of one element holding the widget values and the orchestra's JSON
// data.

#include "VorristPluginProcessor.h"

#include "JsonForms.h"

#include <cstring>

namespace
{
using StoredValue = VorristPluginProcessor::StoredValue;

constexpr juce::uint32 stateMagic = 0x21324356;
constexpr int stateHeaderSize = 8;

// Whether a channel can be an attribute of the state element: an XML name
// that the JSON data does not use.
bool isAttributeName (const juce::String& channel)
{
    return juce::XmlElement::isValidXmlName (channel)
           && channel != VorristPluginProcessor::stateJsonAttribute.toString();
}

juce::String valueText (const juce::var& value)
{
    return value.isString() ? value.toString() : StateElement::numberText (static_cast<double> (value));
}

StoredValue readStored (const juce::String& channel, const juce::String& text)
{
    return { channel, text, text.getFloatValue() };
}

// The text of a state blob (valid UTF-8, without its final 0), where it
// stands in the blob or, when it was no valid UTF-8, made valid; or why
// there is none.
struct StateText
{
    const char* text = nullptr;
    size_t size = 0;
    std::string madeValid;
};

std::optional<StateText> readStateText (const void* data, int size, juce::String& problem)
{
    if (data == nullptr || size < stateHeaderSize + 1)
    {
        problem = "it is too short";
        return std::nullopt;
    }

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
    {
        problem = "it is not in the plug-in's format";
        return std::nullopt;
    }

    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
    {
        problem = "it holds no text";
        return std::nullopt;
    }

    // A length beyond the data is read as far as the data goes.
    const auto available = static_cast<size_t> (juce::jmin (length, size - stateHeaderSize));
    StateText text;
    text.text = bytes + stateHeaderSize;
    text.size = strnlen (text.text, available);

    if (! juce::CharPointer_UTF8::isValidString (text.text, static_cast<int> (text.size)))
    {
        text.madeValid = JsonForms::validUtf8 (std::string (text.text, text.size));
        text.text = text.madeValid.c_str();
        text.size = text.madeValid.size();
    }

    return text;
}
} // namespace

void VorristPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The framework's binary form of the element, written without making
    // the framework's element.
    const auto text = savePluginState().toText();
    destData.setSize (stateHeaderSize + text.size() + 1);
    auto* const bytes = static_cast<char*> (destData.getData());
    const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian (stateMagic),
                                    juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.size())) };
    std::memcpy (bytes, header, sizeof (header));
    std::memcpy (bytes + stateHeaderSize, text.data(), text.size());
    bytes[stateHeaderSize + text.size()] = 0;
}

void VorristPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String problem;
    const auto text = readStateText (data, sizeInBytes, problem);

    // Read in time linear in its size; a text of another form than the one
    // states are written in goes to the framework's reader.
    const auto element = text.has_value() ? StateElement::parse (text->text, text->size, problem) : std::nullopt;

    if (! element.has_value())
    {
        logMessage ("The saved state is ignored: " + problem);
        return;
    }

    // The values reach the channels with the next block, or at once where
    // the lock is free: no block waits for the restore, and a restore never
    // waits for a block.
    setParametersFromState (*element);
}

StateElement VorristPluginProcessor::savePluginState()
{
    StateElement element ("VORRIST_PRESETS");
    std::vector<WidgetValue> values;
    juce::StringArray newlyKept;

    // Never waits for the callback lock, which an orchestra stuck in a
    // control period keeps for good: the blocks copy what it reads, or the
    // JSON data is copied in one short hold and the widget values in slices
    // (collectWidgetValues).
    auto jsonRead = true;

    try
    {
        std::optional<OrchestraStateData::Text> json;

        if (! collectWidgetValues (WidgetValueUse::state, values, &json))
            logMessage ("The saved state holds the values the controls show: the orchestra held the plug-in's lock, "
                        "so its own channel values could not be read");

        jsonRead = json.has_value();

        if (json.has_value() && *json != nullptr && ! (*json)->empty())
            element.attributes.push_back ({ stateJsonAttribute.toString(),
                                            juce::String::fromUTF8 ((*json)->data(), static_cast<int> ((*json)->size())) });
    }
    catch (...)
    {
        logMessage ("Problem with savePluginState");
    }

    if (! jsonRead)
        logMessage ("The saved state has no orchestra state data: the orchestra held the plug-in's lock, so it "
                    "could not be read");

    // Written from what was collected, also when collecting stopped early:
    // one value a channel, so each attribute is simply added.
    element.attributes.reserve (element.attributes.size() + values.size());

    for (const auto& value : values)
    {
        if (isAttributeName (value.channel))
        {
            element.attributes.push_back ({ value.channel, valueText (value.value) });
            continue;
        }

        auto& child = element.children.emplace_back (stateChannelElement.toString());
        child.attributes.push_back ({ "name", value.channel });
        child.attributes.push_back ({ "value", valueText (value.value) });

        if (reportedStateChannels.insert (value.channel).second)
            newlyKept.add ("\"" + value.channel + "\"");
    }

    if (! newlyKept.isEmpty())
        logMessage ("The channel names " + newlyKept.joinIntoString (", ")
                    + " cannot be attributes of the saved state; they are kept as elements "
                    + stateChannelElement.toString());

    return element;
}

void VorristPluginProcessor::setParametersFromXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    if (const auto converted = StateElement::fromXml (*element))
        setParametersFromState (*converted);
}

void VorristPluginProcessor::setParametersFromState (const StateElement& element)
{
    std::vector<StoredValue> values;
    std::optional<juce::String> json;
    values.reserve (element.attributes.size());

    for (const auto& attribute : element.attributes)
    {
        if (attribute.name == stateJsonAttribute.toString())
            json = attribute.value;
        else
            values.push_back (readStored (attribute.name, attribute.value));
    }

    for (const auto& child : element.children)
    {
        if (child.name != stateChannelElement.toString())
            continue;

        if (const auto* name = child.findAttribute ("name"))
        {
            const auto* value = child.findAttribute ("value");
            values.push_back (readStored (*name, value != nullptr ? *value : juce::String()));
        }
    }

    AppliedValues applied;
    const auto engineWaits = hasWaitingEngine();

    if (json.has_value())
    {
        // The text is made outside the lock and swapped in under it; the
        // replaced one goes after the lock.
        auto data = json->isEmpty() ? OrchestraStateData::Text()
                                    : std::make_shared<const std::string> (json->toStdString());

        if (data != nullptr && JsonForms::nestsTooDeeply (*data))
        {
            logMessage ("The orchestra state data of the saved state is not restored: it nests more than "
                        + juce::String (JsonForms::maxDepth) + " levels deep");
        }
        else if (tryCallbackLock())
        {
            {
                const juce::ScopedLock lock (getCallbackLock());
                getCallbackLock().exit(); // the try's own hold

                if (getRunningCsound() != nullptr || engineWaits)
                    orchestraStateData.swap (data);
            }
        }
        else
        {
            logMessage ("The orchestra state data of the saved state is not restored: the orchestra held the "
                        "plug-in's lock");
        }
    }

    applyWidgetValues (WidgetValueUse::state, values, applied);

    // The widgets hear of the values after the lock is released, and the
    // host after them.
    writeAppliedValues (applied);
}
