#include "HostParameter.h"

#include "VorristPluginProcessor.h"
#include "WidgetData.h"

#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
} // namespace

HostParameter::HostParameter (VorristPluginProcessor& owner,
                                            juce::ValueTree tree,
                                            const juce::String& channelName,
                                            const juce::String& parameterId,
                                            juce::NormalisableRange<float> valueRange,
                                            float widgetValue,
                                            const juce::String& textPrefix,
                                            const juce::String& textPostfix,
                                            bool roundsToWholeNumbers)
    : juce::AudioParameterFloat (juce::ParameterID { parameterId, 1 }, channelName, valueRange, widgetValue),
      channel (channelName),
      isCombo (roundsToWholeNumbers),
      widgetTree (std::move (tree)),
      processor (owner),
      prefix (textPrefix),
      postfix (textPostfix),
      currentValue (widgetValue)
{
    slot.channel = channelName;
    slot.property = ids::value;
}

float HostParameter::getValue() const
{
    return range.convertTo0to1 (currentValue.load());
}

void HostParameter::setValue (float normalised)
{
    setWidgetValue (range.convertFrom0to1 (normalised));
}

float HostParameter::limit (float widgetValue) const
{
    if (! std::isfinite (widgetValue))
        widgetValue = range.start;

    widgetValue = juce::jlimit (range.start, range.end, widgetValue);
    return isCombo ? std::nearbyint (widgetValue) : widgetValue;
}

void HostParameter::setWidgetValue (float widgetValue)
{
    widgetValue = limit (widgetValue);
    currentValue.store (widgetValue);
    processor.setVorristParameter (*this, widgetValue);
}

void HostParameter::setValueBeyondRange (float widgetValue)
{
    if (! std::isfinite (widgetValue))
        return;

    currentValue.store (widgetValue);
    processor.setVorristParameter (*this, widgetValue);
}

juce::String HostParameter::getText (float normalised, int maximumLength) const
{
    if (isDiscrete() && ! itemLabels.isEmpty())
    {
        const auto item = juce::roundToInt (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)) - range.start);

        if (juce::isPositiveAndBelow (item, itemLabels.size()))
            return itemLabels[item];
    }

    const juce::String number (range.convertFrom0to1 (normalised), 3);

    if (maximumLength > 0 && maximumLength < prefix.length() + postfix.length() + 3)
        return number;

    auto text = prefix + number;

    if (maximumLength > 0 && text.length() + postfix.length() > maximumLength)
        text = text.dropLastCharacters (postfix.length());

    return text + postfix;
}

float HostParameter::getValueForText (const juce::String& text) const
{
    if (isDiscrete())
        if (const auto item = itemLabels.indexOf (text); item >= 0)
            return range.convertTo0to1 (range.start + static_cast<float> (item));

    auto number = text;

    if (prefix.isNotEmpty() && number.startsWith (prefix))
        number = number.substring (prefix.length());

    if (postfix.isNotEmpty() && number.endsWith (postfix))
        number = number.dropLastCharacters (postfix.length());

    return range.convertTo0to1 (number.getFloatValue());
}

void HostParameter::setChoices (const juce::StringArray& texts)
{
    hasChoices = true;
    choices = texts;
}

juce::String HostParameter::getChoice (float widgetValue) const
{
    if (choices.isEmpty())
        return {};

    const auto item = std::isfinite (widgetValue) ? juce::jlimit (1, choices.size(), juce::roundToInt (widgetValue)) : 1;
    return choices.getReference (item - 1);
}

//==============================================================================
WidgetTreeWriter::Write HostParameter::treeWriteFor (float widgetValue) const
{
    if (hasChoices)
    {
        if (const auto text = getChoice (widgetValue); text.isNotEmpty())
            return { widgetTree, ids::value, text };

        return {};
    }

    // As WidgetData::setNumProp stores a number.
    return { widgetTree, slot.property, static_cast<double> (widgetValue) };
}

std::optional<float> HostParameter::readValueFromTree (const juce::ValueTree& tree) const
{
    if (hasChoices || ! tree.isValid())
        return std::nullopt;

    if (! tree.hasProperty (slot.property))
        return std::nullopt;

    return WidgetData::getNumProp (tree, slot.property);
}
