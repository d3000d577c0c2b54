/*
 * Converts one control's value between the host's 0..1, the widget's own units and text. The
 * setters bring a value onto the widget's steps, store it in currentValue and then hand it to the
 * processor's setVorristParameter; getValue and the GUI side read currentValue back. The steps
 * live in slot, because the framework's range is given none, and limit is where both the setters
 * within the range and the displayed text get their rounding.
 */
#include "HostParameter.h"

#include "VorristPluginProcessor.h"
#include "WidgetData.h"

#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;

// The framework's range without its steps: the framework would snap a
// value to them itself, in one format and not in another (the LV2 client
// snaps a host's value before the parameter sees it), and by its own rule.
// The parameter brings values onto the widget's steps in one place.
juce::NormalisableRange<float> withoutSteps (const juce::NormalisableRange<float>& range)
{
    return { range.start, range.end, 0.0f, range.skew, range.symmetricSkew };
}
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
    : juce::AudioParameterFloat (juce::ParameterID { parameterId, 1 }, channelName, withoutSteps (valueRange), widgetValue),
      channel (channelName),
      isCombo (roundsToWholeNumbers),
      widgetTree (std::move (tree)),
      processor (owner),
      prefix (textPrefix),
      postfix (textPostfix),
      currentValue (widgetValue)
{
    // Filled from the parameter's own range so that limit works before setSlot is called. The step
    // has to come from valueRange, since range was built without one.
    slot.channel = channelName;
    slot.property = ids::value;
    slot.kind = isCombo ? WidgetValueSlot::Kind::item : WidgetValueSlot::Kind::number;
    slot.minimum = range.start;
    slot.maximum = range.end;
    slot.increment = valueRange.interval;
    slot.skew = range.skew;
}

void HostParameter::setSlot (const WidgetValueSlot& valueSlot)
{
    const auto steps = slot.increment;
    slot = valueSlot;

    // The parameter's range holds: the slot's may have been unusable, and
    // a text list's items are counted when they are listed.
    slot.minimum = range.start;
    slot.maximum = range.end;
    slot.increment = steps;
    slot.skew = range.skew;

    // A combo box keeps the item kind its constructor gave it, even when the new slot calls its
    // value a plain number.
    if (isCombo && slot.kind == WidgetValueSlot::Kind::number)
        slot.kind = WidgetValueSlot::Kind::item;
}

float HostParameter::getValue() const
{
    // The conversion clamps, so a value held beyond the range reads as 0 or 1.
    return range.convertTo0to1 (currentValue.load());
}

void HostParameter::setValue (float normalised)
{
    // A NaN or infinity from the host is taken as 0, the start of the range.
    const auto given = range.convertFrom0to1 (std::isfinite (normalised) ? normalised : 0.0f);
    const auto taken = limit (given);
    currentValue.store (taken);

    // A value off the steps (beyond a trip through 0..1's rounding) is not
    // what the host shows: it is told the value taken.
    if (std::abs (taken - given) > (range.end - range.start) * 1.0e-6f)
        if (! hostCorrection.exchange (true))
            processor.noteHostCorrection();

    processor.setVorristParameter (*this, taken);
}

float HostParameter::limit (float widgetValue) const
{
    // Replaced first, because a NaN would pass through the clamps below: its comparisons are all
    // false.
    if (! std::isfinite (widgetValue))
        widgetValue = range.start;

    if (slot.isNumber())
        if (const auto inRange = slot.bringIntoRange (widgetValue))
            return juce::jlimit (range.start, range.end, *inRange);

    widgetValue = juce::jlimit (range.start, range.end, widgetValue);
    // Reached when the slot is no number or gave no value. In the default rounding mode a combo's
    // 2.5 becomes 2 and 3.5 becomes 4.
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
    widgetValue = slot.onSteps (widgetValue);

    // A value that is not finite is dropped and the last one stays, whereas limit would fall back
    // to the start of the range.
    if (! std::isfinite (widgetValue))
        return;

    currentValue.store (widgetValue);
    processor.setVorristParameter (*this, widgetValue);
}

juce::String HostParameter::getText (float normalised, int maximumLength) const
{
    if (isDiscrete() && ! itemLabels.isEmpty())
    {
        // Labels count from 0, so the range's start is taken off: in a linear range of 1 to 4, a
        // third of the way is value 2 and gives the second label. An item without a label falls
        // through to the number.
        const auto item = juce::roundToInt (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)) - range.start);

        if (juce::isPositiveAndBelow (item, itemLabels.size()))
            return itemLabels[item];
    }

    // What the orchestra would read for that value.
    const juce::String number (limit (range.convertFrom0to1 (normalised)), 3);

    // Three characters are the least room allowed for the number: with prefix "Gain " and postfix
    // " dB", a maximumLength below 11 drops both affixes.
    if (maximumLength > 0 && maximumLength < prefix.length() + postfix.length() + 3)
        return number;

    auto text = prefix + number;

    if (maximumLength > 0 && text.length() + postfix.length() > maximumLength)
        text = text.dropLastCharacters (postfix.length());

    return text + postfix;
}

float HostParameter::getValueForText (const juce::String& text) const
{
    // Labels are searched before any number is read, so a label "10" means its item and not the
    // value 10. In a range starting at 1, the third label gives value 3.
    if (isDiscrete())
        if (const auto item = itemLabels.indexOf (text); item >= 0)
            return range.convertTo0to1 (range.start + static_cast<float> (item));

    auto number = text;

    if (prefix.isNotEmpty() && number.startsWith (prefix))
        number = number.substring (prefix.length());

    if (postfix.isNotEmpty() && number.endsWith (postfix))
        number = number.dropLastCharacters (postfix.length());

    // A text without a leading number reads as 0, and the conversion clamps the result to 0..1.
    return range.convertTo0to1 (number.getFloatValue());
}

void HostParameter::setChoices (const juce::StringArray& texts)
{
    // Set even for an empty list: such a parameter still counts as discrete and as sending text,
    // and getChoice then gives an empty text.
    hasChoices = true;
    choices = texts;
}

juce::String HostParameter::getChoice (float widgetValue) const
{
    if (choices.isEmpty())
        return {};

    // Items count from 1. With three texts, 7.2 is held to 3 and gives the last one, and a NaN
    // gives the first. The check for an empty list above keeps the limits of this clamp in order.
    const auto item = std::isfinite (widgetValue) ? juce::jlimit (1, choices.size(), juce::roundToInt (widgetValue)) : 1;
    return choices.getReference (item - 1);
}

//==============================================================================
WidgetTreeWriter::Write HostParameter::treeWriteFor (float widgetValue) const
{
    if (hasChoices)
    {
        // An item whose text is empty is treated like a missing one: the result has no tree, so
        // the property keeps its content.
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

    // Asked separately so that a missing property gives none, and not whatever number getNumProp
    // returns for it.
    if (! tree.hasProperty (slot.property))
        return std::nullopt;

    return WidgetData::getNumProp (tree, slot.property);
}
