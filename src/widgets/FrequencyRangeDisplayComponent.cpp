#include "FrequencyRangeDisplayComponent.h"

juce::String FrequencyRangeDisplayComponent::labelFor (int frequency)
{
    const juce::String digits (frequency);

    if (digits.length() < 4)
        return digits + "Hz";

    if (digits.length() == 4)
        return digits.substring (0, 1) + "." + digits.substring (1, 2) + "kHz";

    return digits.substring (0, 2) + "." + digits.substring (2, 3) + "kHz";
}

int FrequencyRangeDisplayComponent::ticksFor (int level, int rulerWidth)
{
    const auto ticks = juce::jmax (10, level * 10 + 1);
    return juce::jmax (1, rulerWidth < 400 ? ticks / 3 : ticks);
}

void FrequencyRangeDisplayComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (textColour);

    if (numberOfTicks < 1)
        return;

    const auto range = static_cast<juce::int64> (maxFrequency) - minFrequency;
    const auto spacing = getWidth() / numberOfTicks;

    for (int i = 0; i < numberOfTicks; ++i)
    {
        const auto frequency = static_cast<int> (minFrequency + range * i / numberOfTicks);
        g.drawFittedText (labelFor (frequency), i * spacing, 4, 35, 7, juce::Justification::left, 1);
    }
}

void FrequencyRangeDisplayComponent::resized()
{
    numberOfTicks = ticksFor (zoomLevel, getWidth());
}
