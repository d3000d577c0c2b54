// The plug-in state the host keeps with its project: the framework's binary
// XML form of one element holding the widget values and the orchestra's JSON
// data.

#include "VorristPluginProcessor.h"

#include "BoundedFile.h"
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

void setValue (juce::XmlElement& element, const juce::Identifier& attribute, const juce::var& value)
{
    if (value.isString())
        element.setAttribute (attribute, value.toString());
    else
        element.setAttribute (attribute, static_cast<double> (value));
}

StoredValue readStored (const juce::String& channel, const juce::String& text)
{
    return { channel, text, text.getFloatValue() };
}

// The text of a state blob, or why there is none.
std::optional<juce::String> readStateText (const void* data, int size, juce::String& problem)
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
    const auto* text = bytes + stateHeaderSize;
    const std::string utf8 (text, strnlen (text, available));

    if (juce::CharPointer_UTF8::isValidString (utf8.data(), static_cast<int> (utf8.size())))
        return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));

    const auto valid = JsonForms::validUtf8 (utf8);
    return juce::String::fromUTF8 (valid.data(), static_cast<int> (valid.size()));
}
} // namespace

void VorristPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto element = savePluginState();
    copyXmlToBinary (*element, destData);
}

void VorristPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String problem;
    const auto text = readStateText (data, sizeInBytes, problem);

    if (! text.has_value())
    {
        logMessage ("The saved state is ignored: " + problem);
        return;
    }

    // The framework's reader recurses once per level.
    if (BoundedFile::nestsXmlTooDeeply (*text))
    {
        logMessage ("The saved state is ignored: it nests more than " + juce::String (BoundedFile::maxXmlDepth)
                    + " elements deep");
        return;
    }

    const auto element = juce::parseXML (*text);

    if (element == nullptr)
    {
        logMessage ("The saved state is ignored: it is not XML");
        return;
    }

    // The values reach the channels with the next block, or at once where
    // the lock is free: no block waits for the restore, and a restore never
    // waits for a block.
    setParametersFromXml (element.get());
}

std::unique_ptr<juce::XmlElement> VorristPluginProcessor::savePluginState()
{
    auto element = std::make_unique<juce::XmlElement> ("VORRIST_PRESETS");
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
            element->setAttribute (stateJsonAttribute,
                                   juce::String::fromUTF8 ((*json)->data(), static_cast<int> ((*json)->size())));
    }
    catch (...)
    {
        logMessage ("Problem with savePluginState");
    }

    if (! jsonRead)
        logMessage ("The saved state has no orchestra state data: the orchestra held the plug-in's lock, so it "
                    "could not be read");

    // Written from what was collected, also when collecting stopped early.
    for (const auto& value : values)
    {
        if (isAttributeName (value.channel))
        {
            setValue (*element, value.channel, value.value);
            continue;
        }

        auto* child = element->createNewChildElement (stateChannelElement.toString());
        child->setAttribute ("name", value.channel);
        setValue (*child, "value", value.value);

        if (! reportedStateChannels.contains (value.channel))
        {
            reportedStateChannels.add (value.channel);
            newlyKept.add ("\"" + value.channel + "\"");
        }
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

    std::vector<StoredValue> values;
    std::optional<juce::String> json;

    for (int i = 0; i < element->getNumAttributes(); ++i)
    {
        const auto name = element->getAttributeName (i);

        if (name == stateJsonAttribute.toString())
            json = element->getAttributeValue (i);
        else
            values.push_back (readStored (name, element->getAttributeValue (i)));
    }

    for (const auto* child : element->getChildWithTagNameIterator (stateChannelElement.toString()))
        if (child->hasAttribute ("name"))
            values.push_back (readStored (child->getStringAttribute ("name"), child->getStringAttribute ("value")));

    AppliedValues applied;
    const auto engineWaits = hasWaitingEngine();

    if (json.has_value())
    {
        // The text is made outside the lock and swapped in under it; the
        // replaced one goes after the lock.
        auto data = json->isEmpty() ? OrchestraStateData::Text()
                                    : std::make_shared<const std::string> (json->toStdString());

        if (tryCallbackLock())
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