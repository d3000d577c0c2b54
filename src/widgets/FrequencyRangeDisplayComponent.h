#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The frequency ruler above a signal display: numberOfTicks ticks spread
// over the ruler's width, reading minFrequency + i × range / numberOfTicks as
// "880Hz", "2.2kHz" or "19.8kHz". Labels are written whole and apart: only
// every few ticks where the ticks lie closer than the widest label and a
// gap, and only where the label lies wholly within the ruler and the part of
// it the display shows. The display that owns it writes the fields
// directly. The tick count follows the display's zoom level and the ruler's
// width (see ticksFor), however often the ruler is resized.
class FrequencyRangeDisplayComponent : public juce::Component
{
public:
    FrequencyRangeDisplayComponent() = default;
    ~FrequencyRangeDisplayComponent() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The label of one tick's frequency: up to three digits with "Hz", four
    // as "d.dkHz", five or more as "dd.dkHz" (the first three digits).
    static juce::String labelFor (int frequency);

    // The font of the labels.
    static juce::Font labelFont();

    // The ticks of a ruler at a zoom level: max(10, level × 10 + 1), a third
    // of that when the ruler is narrower than 400 pixels, at least 1.
    static int ticksFor (int zoomLevel, int rulerWidth);

    juce::Colour textColour;
    juce::Colour backgroundColour;
    int minFrequency = 0;
    int maxFrequency = 22050;
    int numberOfTicks = 10;

    // The zoom level of the display, which sets the tick count on resize.
    int zoomLevel = 0;

    // The least room between two labels, in pixels.
    static constexpr float minimumGap = 8.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyRangeDisplayComponent)
};
