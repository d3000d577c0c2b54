#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Bounds the dashed strokes of an SVG document before the framework's reader
// draws them. The reader dashes a stroke at the size it is drawn, after every
// transform around it, while its dashes keep the lengths the document gives:
// a small dash on a large or scaled shape makes dashes without end (past
// single precision the dashing never ends at all, and eats memory until the
// host dies). The document is measured first by a reading of a copy of it
// with no stroke drawn, which gives every shape's drawn outline and its
// dashes; an element whose stroke would make more than maxDashesPerStroke
// dashes, or bring the document's beyond maxDashes, is drawn solid instead.
class SvgDashes
{
public:
    SvgDashes() = delete;

    static constexpr double maxDashesPerStroke = 100000.0;
    static constexpr double maxDashes = 1000000.0;

    // Takes the dashes from the elements whose strokes are beyond the bounds;
    // gives a line for each, saying what it would have made.
    static juce::StringArray bound (juce::XmlElement& document);

    // The dashes that dashing the path with those lengths makes, as the
    // framework's dashing walks it; infinite when it would never end.
    static double countDashes (const juce::Path& path, const juce::Array<float>& dashLengths);
};
