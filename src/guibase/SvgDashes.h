#pragma once

#include "SvgReferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Bounds the dashed strokes of an SVG document before the framework's reader
// draws them. The reader dashes a stroke at the size it is drawn, after every
// transform around it, while its dashes keep the lengths the document gives:
// a small dash on a large or scaled shape makes dashes without end (past
// single precision the dashing never ends at all, and eats memory until the
// host dies). What a dash costs depends on where it is drawn: the framework
// fills a stroke through a table of every pixel row of the area it draws
// in, as wide as the most edges any row has, and a wide dash crosses many
// rows; a round cap is a curve that crosses a row many times.
//
// The document is measured first by a reading of a copy of it in which no
// dashed stroke is drawn, which gives every shape's drawn outline, its
// dashes and its stroke. Each stroke is weighed for a picture drawn in an
// area of a given size: its dashes, each costing one and the pixel rows its
// length and width cover there (a round cap many times that), and the rows
// of the area times its dashes, which is what filling it takes. A stroke
// beyond maxRowsPerStroke, or that would bring the picture's cost beyond
// maxCostPerPicture or beyond what its editor has left (SvgBudget), is drawn
// solid instead.
class SvgDashes
{
public:
    SvgDashes() = delete;

    static constexpr double maxRowsPerStroke = 2000000.0;
    static constexpr double maxCostPerPicture = 200000.0;

    // How a picture is drawn: stretched over an area of that size (a file's
    // picture over its widget), or at its own size in pixels within it (a
    // widget's svgElement).
    struct Drawing
    {
        int width = 1000;
        int height = 1000;
        bool stretched = true;

        // The most pixel rows it is drawn across, whichever way it turns.
        int getSide() const noexcept { return juce::jmax (1, width, height); }
    };

    struct Result
    {
        // A line for each stroke drawn solid, saying why.
        juce::StringArray lines;
        // The cost of the dashes kept.
        double cost = 0.0;
        // What reading the measuring copy took.
        SvgReferences::Work measuringWork;
    };

    // Takes the dashes from the elements whose strokes are beyond the bounds
    // for a picture drawn so, or beyond `costLeft`. The copy is read only
    // when its own reading is within the bounds of a picture and
    // `mayMeasure` allows its work (which the editor counts); otherwise
    // every dashed stroke is drawn solid.
    static Result bound (juce::XmlElement& document, Drawing drawing, double costLeft,
                         const std::function<bool (const SvgReferences::Work&)>& mayMeasure = {});

    // The dashes that dashing the path with those lengths makes, as the
    // framework's dashing walks it; infinite when it would never end.
    static double countDashes (const juce::Path& path, const juce::Array<float>& dashLengths);

    // What a dashed stroke costs where it is drawn: `scale` pixels to a unit
    // of the path, in an area `side` pixels high.
    struct Weight
    {
        double dashes = 0.0;
        double cost = 0.0;
        // The area's rows times the dashes that may cross one row.
        double rows = 0.0;
    };

    static Weight weigh (const juce::Path& path, const juce::Array<float>& dashLengths, const juce::PathStrokeType& stroke,
                         double scale, int side);
};
