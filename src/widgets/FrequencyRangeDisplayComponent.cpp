#include "FrequencyRangeDisplayComponent.h"

#include <cmath>

juce::String FrequencyRangeDisplayComponent::labelFor (int frequency)
{
    const juce::String digits (frequency);

    if (digits.length() < 4)
        return digits + "Hz";

    if (digits.length() == 4)
        return digits.substring (0, 1) + "." + digits.substring (1, 2) + "kHz";

    return digits.substring (0, 2) + "." + digits.substring (2, 3) + "kHz";
}

juce::Font FrequencyRangeDisplayComponent::labelFont()
{
    return juce::Font (12.0f);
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

    const auto font = labelFont();
    g.setFont (font);

    const auto range = static_cast<juce::int64> (maxFrequency) - minFrequency;
    const auto spacing = getWidth() / numberOfTicks;
    const auto labelAt = [&] (int tick) { return labelFor (static_cast<int> (minFrequency + range * tick / numberOfTicks)); };

    // Every stride-th tick is labelled, so that the widest label and a gap
    // fit between two labels; the same ticks at any scroll position.
    auto widest = 0.0f;

    for (int i = 0; i < numberOfTicks; ++i)
        widest = juce::jmax (widest, font.getStringWidthFloat (labelAt (i)));

    const auto needed = widest + minimumGap;
    const auto stride = spacing > 0 ? juce::jmax (1, static_cast<int> (std::ceil (needed / static_cast<float> (spacing))))
                                    : numberOfTicks;

    // Only labels shown whole: inside the ruler and inside the part of it
    // that the display around it shows (a zoomed ruler is wider).
    auto shown = getLocalBounds();

    if (auto* parent = getParentComponent())
        shown = shown.getIntersection (getLocalArea (parent, parent->getLocalBounds()));

    for (int i = 0; i < numberOfTicks; i += stride)
    {
        const auto label = labelAt (i);
        const auto x = i * spacing;
        const auto width = static_cast<int> (std::ceil (font.getStringWidthFloat (label)));

        if (x >= shown.getX() && x + width <= shown.getRight())
            g.drawText (label, x, 2, width + 1, 15, juce::Justification::centredLeft, false);
    }
}

void FrequencyRangeDisplayComponent::resized()
{
    numberOfTicks = ticksFor (zoomLevel, getWidth());
}
