#pragma once

#include <juce_core/juce_core.h>

// The references between the elements of an SVG document, followed as the
// framework's SVG reader follows them, before it sees the document:
// - a <use> element draws the element its xlink:href names (the first
//   element of that id in document order, the svg element itself and
//   <defs> elements left out); a <use> naming a <use> is followed on, so a
//   loop of them would recurse without end, and a long chain deeply;
// - an element's clip-path (its own, or one it inherits from the elements
//   around it, through attributes, style attributes or class rules) draws
//   the clip path's elements once more for that element; elements nested in
//   groups inside a clip path apply their clip paths too, so clip paths can
//   loop, or multiply the elements drawn.
// A document whose references loop, whose <use> chains or clip paths inside
// clip paths run deeper than maxReferenceDepth, or whose clip paths would
// draw more than maxDrawnElements elements is refused, with the reason.
class SvgReferences
{
public:
    SvgReferences() = delete;

    static constexpr int maxReferenceDepth = 16;
    static constexpr juce::int64 maxDrawnElements = 100000;

    static bool check (const juce::XmlElement& document, juce::String& reason);
};
