/*
 * Joins a host parameter to a widget's channel. The host works in 0 to 1, while currentValue holds
 * the widget's own units, and range converts between them. setValue and setWidgetValue share one
 * path that limits, stores and passes on the value; writeValueToTree is a separate step that
 * changes the widget tree.
 */
#include "VorristHostParameter.h"

#include "VorristPluginProcessor.h"
#include "VorristWidgetData.h"

#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
} // namespace

VorristHostParameter::VorristHostParameter (VorristPluginProcessor& owner,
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
}

float VorristHostParameter::getValue() const
{
    // Answers from currentValue, which the constructor starts at the same value as the base class.
    return range.convertTo0to1 (currentValue.load());
}

void VorristHostParameter::setValue (float normalised)
{
    setWidgetValue (range.convertFrom0to1 (normalised));
}

void VorristHostParameter::setWidgetValue (float widgetValue)
{
    // Limited first, then rounded: in a range of 1 to 4, a combo's 9 becomes 4 and 2.6 becomes 3.
    widgetValue = juce::jlimit (range.start, range.end, widgetValue);

    if (isCombo)
        widgetValue = std::nearbyint (widgetValue);

    // Stored before the processor is told, so a getValue made during that call returns the new
    // value.
    currentValue.store (widgetValue);
    processor.setVorristParameter (*this, widgetValue);
}

juce::String VorristHostParameter::getText (float normalised, int maximumLength) const
{
    const juce::String number (range.convertFrom0to1 (normalised), 3);

    // Too little room for prefix, postfix and three more characters leaves the bare number. A
    // maximumLength of 0 sets no limit.
    if (maximumLength > 0 && maximumLength < prefix.length() + postfix.length() + 3)
        return number;

    auto text = prefix + number;

    // Digits give way to the postfix: "440.000" with " Hz" and a limit of 8 becomes "440. Hz".
    if (maximumLength > 0 && text.length() + postfix.length() > maximumLength)
        text = text.dropLastCharacters (postfix.length());

    return text + postfix;
}

float VorristHostParameter::getValueForText (const juce::String& text) const
{
    auto number = text;

    // Each affix is removed only if present, so a bare number is accepted too.
    if (prefix.isNotEmpty() && number.startsWith (prefix))
        number = number.substring (prefix.length());

    if (postfix.isNotEmpty() && number.endsWith (postfix))
        number = number.dropLastCharacters (postfix.length());

    return range.convertTo0to1 (number.getFloatValue());
}

void VorristHostParameter::setChoices (const juce::StringArray& texts)
{
    // Stays set even for an empty list, which keeps writeValueToTree from writing a number.
    hasChoices = true;
    choices = texts;
}

juce::String VorristHostParameter::getChoice (float widgetValue) const
{
    if (choices.isEmpty())
        return {};

    // Items count from 1: with three choices, 5 gives the third, and a value that is not finite
    // gives the first.
    const auto item = std::isfinite (widgetValue) ? juce::jlimit (1, choices.size(), juce::roundToInt (widgetValue)) : 1;
    return choices.getReference (item - 1);
}

//==============================================================================
void VorristHostParameter::writeValueToTree (float widgetValue)
{
    if (hasChoices)
    {
        // An empty choice leaves the tree's value as it was.
        if (const auto text = getChoice (widgetValue); text.isNotEmpty())
            VorristWidgetData::setProperty (widgetTree, ids::value, text);

        return;
    }

    const auto type = VorristWidgetData::getStringProp (widgetTree, ids::type);
    // Pads and ranges have two values in one tree; the channel tells which of them this parameter
    // writes.
    const auto isFirstChannel = channel == VorristWidgetData::getStringProp (widgetTree, ids::channel);

    if (type == types::xypad)
        VorristWidgetData::setNumProp (widgetTree, isFirstChannel ? ids::valuex : ids::valuey, widgetValue);
    else if (type == types::hrange || type == types::vrange)
        VorristWidgetData::setNumProp (widgetTree, isFirstChannel ? ids::minvalue : ids::maxvalue, widgetValue);
    else
        VorristWidgetData::setNumProp (widgetTree, ids::value, widgetValue);
}
