#pragma once

#include "WidgetBase.h"

// The "path" widget: an open polyline through the pairs of `points`, in
// widget pixels (never scaled to the bounds; what lies outside is clipped),
// stroked 1.5 px wide with mitered joints and flat ends in `colour`. A
// decoration: it has no value and writes nothing. Every property change
// re-reads `points` and `colour`.
class VorristPath : public juce::Component,
                                        public WidgetBase
{
public:
    VorristPath (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristPath() override;

    void paint (juce::Graphics& g) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    // The polyline of a `points` value: a start at elements 0 and 1, a line
    // to each further complete pair; a trailing single number is ignored.
    // Empty unless the value is an array of at least two elements, and
    // empty when a coordinate is not finite or beyond maxCoordinate pixels.
    static juce::Path makePolyline (const juce::var& points);

    static constexpr float strokeThickness = 1.5f;
    static constexpr double maxCoordinate = 1.0e6;

private:
    void readShape();

    juce::Colour colour;
    juce::Path polyline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristPath)
};
