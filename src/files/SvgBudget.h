#pragma once

#include "SvgReferences.h"

#include <memory>

// What the SVG pictures of one editor take, counted over every picture it
// holds, whichever widget shows it and whether it comes from a file or a
// widget's svgElement: the reader's work for their documents
// (SvgReferences::Work) and what their dashed strokes cost to stroke and
// draw (SvgDashes). A picture takes its share once it is read and gives it
// back when its drawing is let go, so a picture read again (its file or its
// svgElement changed) counts once. A picture whose work does not fit beside
// what the others hold is not drawn; dashes that do not fit are drawn solid.
// Message thread only.
class SvgBudget
{
public:
    // What the pictures of one editor may take together.
    static const SvgReferences::Work perEditor;
    static constexpr double dashCostPerEditor = 1000000.0;

    SvgBudget();
    ~SvgBudget();

    struct Share
    {
        SvgReferences::Work work;
        double dashCost = 0.0;
    };

    // What a picture holds until it is let go: its share, given back when
    // the last reference to it goes.
    class Held : public juce::ReferenceCountedObject
    {
    public:
        ~Held() override;
        const Share& getShare() const noexcept { return share; }

    private:
        friend class SvgBudget;
        struct Totals;
        Held (std::shared_ptr<Totals> totalsToReturnTo, const Share& taken);

        std::shared_ptr<Totals> totals;
        Share share;
    };

    // What the pictures held take now.
    Share getHeld() const;

    // Whether reading work fits beside what is held: empty when it does,
    // else the first count it would bring beyond the editor's bound
    // ("more than N elements drawn").
    juce::String describeExcess (const SvgReferences::Work& work) const;

    // The dash cost left for the next picture.
    double getDashCostLeft() const;

    // Takes a share, which the returned object holds.
    juce::ReferenceCountedObjectPtr<Held> take (const Share& share);

private:
    std::shared_ptr<Held::Totals> totals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvgBudget)
};
