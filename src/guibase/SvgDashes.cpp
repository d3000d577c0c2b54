#include "SvgDashes.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
bool isTag (const juce::XmlElement& element, const char* tag)
{
    return element.getTagNameWithoutNamespace() == tag;
}

// The elements the reader makes a dashed outline of: shapes, and <use>
// elements drawing a shape.
bool drawsOutline (const juce::XmlElement& element)
{
    for (const auto* tag : { "path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "use" })
        if (isTag (element, tag))
            return true;

    return false;
}

void collectOutlines (juce::XmlElement& element, std::vector<juce::XmlElement*>& outlines)
{
    if (drawsOutline (element))
        outlines.push_back (&element);

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            collectOutlines (*child, outlines);
}

bool mentionsDashes (const juce::XmlElement& element)
{
    if (element.isTextElement())
        return element.getText().contains ("dasharray");

    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i).contains ("dasharray") || element.getAttributeValue (i).contains ("dasharray"))
            return true;

    for (const auto* child : element.getChildIterator())
        if (mentionsDashes (*child))
            return true;

    return false;
}

// The clip path the reader gives a drawable, which draws shapes too.
struct ClipPathOf : juce::Drawable
{
    static juce::Drawable* get (juce::Drawable& drawable) { return (drawable.*(&ClipPathOf::drawableClipPath)).get(); }
};

// What each outline's strokes would make: the most of one stroke, and all.
struct Measure
{
    double most = 0.0;
    double all = 0.0;
};

void measure (juce::Drawable& drawable, std::vector<Measure>& measures)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&drawable);
        shape != nullptr && ! shape->getDashLengths().isEmpty() && shape->getFill().isColour())
    {
        // The copy's fill numbers the outline.
        const auto index = static_cast<size_t> (shape->getFill().colour.getARGB() & 0xffffff);

        if (index >= 1 && index <= measures.size())
        {
            auto* path = dynamic_cast<juce::DrawablePath*> (shape);
            const auto dashes = path != nullptr ? SvgDashes::countDashes (path->getPath(), shape->getDashLengths())
                                                : std::numeric_limits<double>::infinity();
            auto& m = measures[index - 1];
            m.most = juce::jmax (m.most, dashes);
            m.all += dashes;
        }
    }

    if (auto* clipPath = ClipPathOf::get (drawable))
        measure (*clipPath, measures);

    for (auto* child : drawable.getChildren())
        if (auto* inner = dynamic_cast<juce::Drawable*> (child))
            measure (*inner, measures);
}

juce::String describeCount (double dashes)
{
    if (! std::isfinite (dashes))
        return "dashes without end";

    return (dashes < 1.0e9 ? juce::String (static_cast<juce::int64> (dashes)) : juce::String (dashes, 3, true)) + " dashes";
}
} // namespace

double SvgDashes::countDashes (const juce::Path& path, const juce::Array<float>& dashLengths)
{
    double cycle = 0.0;

    for (const auto length : dashLengths)
    {
        // The framework passes over a dash of no length, and never ends
        // when all are so.
        if (! (length > 0.0f))
            return std::numeric_limits<double>::infinity();

        cycle += length;
    }

    // The outline's length as the framework's dashing flattens it (into no
    // more lines than its solid stroke takes).
    double length = 0.0;

    for (juce::PathFlatteningIterator it (path, {}, juce::Path::defaultToleranceForMeasurement / 4.0f); it.next();)
        length += std::hypot (static_cast<double> (it.x2) - it.x1, static_cast<double> (it.y2) - it.y1);

    if (! std::isfinite (length))
        return std::numeric_limits<double>::infinity();

    return std::ceil (length * dashLengths.size() / cycle) + dashLengths.size();
}

juce::StringArray SvgDashes::bound (juce::XmlElement& document)
{
    if (! mentionsDashes (document))
        return {};

    std::vector<juce::XmlElement*> outlines, copiedOutlines;
    collectOutlines (document, outlines);

    if (outlines.empty() || outlines.size() >= 0xffffff)
        return {};

    // The copy draws no stroke, so nothing is dashed; each outline's fill
    // numbers it.
    juce::XmlElement copy (document);
    collectOutlines (copy, copiedOutlines);

    for (size_t i = 0; i < copiedOutlines.size(); ++i)
    {
        auto& element = *copiedOutlines[i];
        element.setAttribute ("stroke", "none");
        element.setAttribute ("fill", "#" + juce::String::toHexString (static_cast<int> (i + 1)).paddedLeft ('0', 6));
        element.setAttribute ("fill-opacity", "1");
        element.setAttribute ("opacity", "1");
    }

    std::vector<Measure> measures (outlines.size());

    if (auto measured = juce::Drawable::createFromSVG (copy))
        measure (*measured, measures);

    juce::StringArray lines;
    double total = 0.0;
    int undashed = 0;

    for (size_t i = 0; i < outlines.size(); ++i)
    {
        const auto& m = measures[i];

        if (m.all == 0.0)
            continue;

        const auto tooMany = ! (m.most <= maxDashesPerStroke);
        const auto beyondAll = ! tooMany && ! (total + m.all <= maxDashes);

        if (! tooMany && ! beyondAll)
        {
            total += m.all;
            continue;
        }

        outlines[i]->setAttribute ("stroke-dasharray", "none");

        if (++undashed <= 10)
            lines.add ("has a dashed <" + outlines[i]->getTagNameWithoutNamespace() + "> (outline " + juce::String (i + 1)
                       + ") that would make " + describeCount (tooMany ? m.most : m.all)
                       + (tooMany ? " at the size it is drawn, more than the " + juce::String (static_cast<juce::int64> (maxDashesPerStroke))
                                        + " a stroke may have"
                                  : ", beyond the " + juce::String (static_cast<juce::int64> (maxDashes)) + " a picture may have")
                       + "; it is drawn solid");
    }

    if (undashed > 10)
        lines.add ("has " + juce::String (undashed - 10) + " more dashed strokes drawn solid for the same reason");

    return lines;
}
