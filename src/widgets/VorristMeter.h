#pragma once

#include "WidgetBase.h"

// The "hmeter" and "vmeter" widgets: a rounded frame in `outlineColour`
// holding a gradient of the `meterColour` list, with the part beyond the
// level (`value`, 0 empty to 1 full) covered by an overlay in
// `overlayColour`; under a fully transparent overlay that part shows the
// frame's colour instead of the gradient. The level grows from the left, or
// from the bottom when `orientation` is exactly "vertical", over the level's
// share of the inner length (inside the outline). Values below 0 and NaN
// show an empty meter, values above 1 a full one. The overlay reaches the
// frame on whole pixels, so no gradient shows beyond the level, and follows
// the frame's rounded inside where it has `corners`.
// A horizontal gradient runs from the left edge; a vertical one from the
// top-left corner to the bottom-right, so its first colour is at the top.
//
// The gradient is built once, for the size and colours at construction.
// A new `overlayColour` shows at the overlay's next repaint. The meter only
// displays: it writes nothing. Message thread only.
class VorristMeter : public juce::Component,
                                          public WidgetBase
{
public:
    // Paints its area in overlayFill, within the frame's rounded inside
    // (in the meter's coordinates) when the frame has corners.
    class Overlay : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        juce::Colour overlayFill;
        juce::Rectangle<float> frameInside;
        float cornerRadius = 0.0f;
    };

    VorristMeter (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristMeter() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // Places the overlay for the tree's `value`.
    void setValue (const juce::ValueTree& tree);

    const Overlay& getOverlay() const noexcept { return overlay; }
    const juce::ColourGradient& getGradient() const noexcept { return gradient; }

private:
    void buildGradient();

    juce::Array<juce::Colour> meterColours;
    juce::ColourGradient gradient;
    juce::Colour outlineColour;
    float outlineThickness = 0.0f;
    int corners = 0;
    bool isVertical = false;
    Overlay overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristMeter)
};
