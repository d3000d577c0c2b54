#pragma once

#include <juce_core/juce_core.h>

// The references between the elements of an SVG document, followed as the
// framework's SVG reader follows them, before it sees the document:
// - a <use> element draws the element its xlink:href names as a path; when
//   that is no shape it tries it as a text, then as an image. A <use>
//   naming a <use> is followed on, so a loop of them would recurse without
//   end, and a long chain deeply;
// - an element's clip-path (its own, or one it inherits from the elements
//   around it, through attributes, style attributes or class rules) draws
//   the clip path's elements once more for that element; elements nested in
//   groups inside a clip path apply their clip paths too, so clip paths can
//   loop, or multiply the elements drawn;
// - a shape's fill and stroke may name a gradient, which may name another
//   for its colours.
// The reader finds what a reference names by searching the document from
// its start, in document order. Where the element it finds will not do (a
// group named by a <use>, a rectangle named as a gradient), it passes over
// the rest of that element's siblings and searches on through everything
// after them, trying each further element of the id; the search is counted
// as the reader makes it. It looks each class's style rules up in the whole
// style text each time it reads a property of an element of a class.
//
// A document whose references loop, whose <use> chains or clip paths inside
// clip paths run deeper than maxReferenceDepth, or whose work is beyond
// the bounds of Work::perPicture, is refused, with the reason. Each bound
// keeps the reader's work within a tenth of a second or so.
class SvgReferences
{
public:
    SvgReferences() = delete;

    static constexpr int maxReferenceDepth = 16;
    static constexpr juce::int64 styleWorkPerRule = 40;

    // What reading a document costs.
    struct Work
    {
        // Elements the searches for what references name pass over.
        juce::int64 lookups = 0;
        // Bytes of style text the class lookups search (each rule counting
        // styleWorkPerRule more).
        juce::int64 styleWork = 0;
        // Elements drawn, each clip path's again for every element it clips.
        juce::int64 drawnElements = 0;
        // Numbers of path data drawn, a <use> or a clip path drawing its
        // paths again.
        juce::int64 drawnNumbers = 0;
        // Characters of text drawn, a <use> drawing its text again.
        juce::int64 drawnCharacters = 0;

        Work& operator+= (const Work& other);
        Work operator+ (const Work& other) const { return Work (*this) += other; }

        // The first of the counts that is beyond the same count of `bounds`,
        // said as "... more than N ..."; empty when none is.
        juce::String describeExcess (const Work& bounds) const;

        // What one picture may take.
        static const Work perPicture;
    };

    // Whether the document's references can be followed within the bounds;
    // the reason when not. `work` gets what reading it costs (as far as it
    // was counted, for a refused document).
    static bool check (const juce::XmlElement& document, juce::String& reason, Work* work = nullptr);

    // Numbers in path data ("M 1 2 L 3,4" holds four).
    static int countNumbers (const juce::String& text);
};
