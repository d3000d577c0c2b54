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
//   loop, or multiply the elements drawn;
// - a shape's fill and stroke may name a gradient, which may name another
//   for its colours.
// The reader finds each element it follows a reference to by searching the
// document from its start, and looks each class's style rules up in the
// whole style text each time it reads a property of an element of a class.
// A document whose references loop, whose <use> chains or clip paths inside
// clip paths run deeper than maxReferenceDepth, whose clip paths would draw
// more than maxDrawnElements elements, whose references would have the
// reader pass over more than maxLookupWork elements in all, or whose class
// lookups would cost more than maxStyleWork (each as many as its style text
// has bytes, and styleWorkPerRule more for each rule in it), is refused,
// with the reason. Each bound keeps the reader's work within a few tenths of
// a second.
class SvgReferences
{
public:
    SvgReferences() = delete;

    static constexpr int maxReferenceDepth = 16;
    static constexpr juce::int64 maxDrawnElements = 100000;
    static constexpr juce::int64 maxLookupWork = 15000000;
    static constexpr juce::int64 maxStyleWork = 20000000;
    static constexpr juce::int64 styleWorkPerRule = 40;

    static bool check (const juce::XmlElement& document, juce::String& reason);
};
