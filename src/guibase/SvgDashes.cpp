#include "SvgDashes.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace
{
constexpr auto infinity = std::numeric_limits<double>::infinity();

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

struct Outline
{
    juce::XmlElement* element = nullptr;
    juce::XmlElement* parent = nullptr;
};

void collectOutlines (juce::XmlElement& element, juce::XmlElement* parent, std::vector<Outline>& outlines)
{
    if (drawsOutline (element))
        outlines.push_back ({ &element, parent });

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            collectOutlines (*child, &element, outlines);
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

juce::String colourNumber (size_t number)
{
    return "#" + juce::String::toHexString (static_cast<int> (number)).paddedLeft ('0', 6);
}

// What the measuring copy's drawing gives for each outline: the paths
// dashed, and the stroke they are drawn with.
struct Measured
{
    std::vector<std::pair<juce::Path, juce::Array<float>>> dashed;
    std::optional<juce::PathStrokeType> stroke;
};

void collect (juce::Drawable& drawable, std::vector<Measured>& measured)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&drawable); shape != nullptr && shape->getFill().isColour())
    {
        // The copy's fill numbers the outline: its dashed path from 1, the
        // solid stroke of its twin after them.
        const auto number = static_cast<size_t> (shape->getFill().colour.getARGB() & 0xffffff);
        const auto count = measured.size();

        if (number >= 1 && number <= count && ! shape->getDashLengths().isEmpty())
        {
            auto* path = dynamic_cast<juce::DrawablePath*> (shape);
            measured[number - 1].dashed.emplace_back (path != nullptr ? path->getPath() : juce::Path(), shape->getDashLengths());
        }
        else if (number > count && number <= 2 * count)
        {
            auto& stroke = measured[number - count - 1].stroke;
            const auto& type = shape->getStrokeType();

            if (! stroke.has_value() || type.getStrokeThickness() > stroke->getStrokeThickness())
                stroke = type;
        }
    }

    if (auto* clipPath = ClipPathOf::get (drawable))
        collect (*clipPath, measured);

    for (auto* child : drawable.getChildren())
        if (auto* inner = dynamic_cast<juce::Drawable*> (child))
            collect (*inner, measured);
}

juce::String describeCount (double dashes)
{
    if (! std::isfinite (dashes))
        return "dashes without end";

    return (dashes < 1.0e9 ? juce::String (static_cast<juce::int64> (dashes)) : juce::String (dashes, 3, true)) + " dashes";
}

// The length of a path as the framework's dashing flattens it (into no more
// lines than its solid stroke takes), and the lines.
std::pair<double, double> flattenedLength (const juce::Path& path)
{
    double length = 0.0, lines = 0.0;

    for (juce::PathFlatteningIterator it (path, {}, juce::Path::defaultToleranceForMeasurement / 4.0f); it.next();)
    {
        length += std::hypot (static_cast<double> (it.x2) - it.x1, static_cast<double> (it.y2) - it.y1);
        ++lines;
    }

    return { length, lines };
}

// The dashes a path makes with those lengths, given its length.
double dashesAlong (double length, const juce::Array<float>& dashLengths)
{
    double cycle = 0.0;

    for (const auto dash : dashLengths)
    {
        // The framework passes over a dash of no length, and never ends
        // when all are so.
        if (! (dash > 0.0f))
            return infinity;

        cycle += dash;
    }

    if (! std::isfinite (length) || dashLengths.isEmpty())
        return infinity;

    return std::ceil (length * dashLengths.size() / cycle) + dashLengths.size();
}
} // namespace

double SvgDashes::countDashes (const juce::Path& path, const juce::Array<float>& dashLengths)
{
    for (const auto dash : dashLengths)
        if (! (dash > 0.0f))
            return infinity;

    return dashesAlong (flattenedLength (path).first, dashLengths);
}

SvgDashes::Weight SvgDashes::weigh (const juce::Path& path, const juce::Array<float>& dashLengths,
                                     const juce::PathStrokeType& stroke, double scale, int side)
{
    Weight weight;

    for (const auto dash : dashLengths)
        if (! (dash > 0.0f))
            return { infinity, infinity, infinity };

    const auto [length, lines] = flattenedLength (path);
    weight.dashes = dashesAlong (length, dashLengths);

    if (! std::isfinite (weight.dashes))
        return { infinity, infinity, infinity };

    const auto width = static_cast<double> (stroke.getStrokeThickness());

    // A stroke of no width is neither dashed nor drawn (one whose width is
    // not a number is).
    if (width <= 0.0)
        return weight;

    // The rows a dash covers: its length and its width, whichever way it
    // lies, and a square cap's half width at each end.
    double longest = 0.0;

    for (const auto dash : dashLengths)
        longest = juce::jmax (longest, static_cast<double> (dash));

    const auto square = stroke.getEndStyle() == juce::PathStrokeType::square;
    const auto round = stroke.getEndStyle() == juce::PathStrokeType::rounded;
    const auto extent = (longest + width * (square ? 2.0 : 1.0)) * scale;
    const auto rows = std::isfinite (extent) ? juce::jlimit (1.0, static_cast<double> (side), extent) : static_cast<double> (side);

    // A round cap is a curve that crosses a row at many points; a curved
    // joint is a fan of short lines. Filling the stroke goes through every
    // row of the area for each dash that may cross one.
    const auto perDash = round ? 50.0 + 2.0 * rows : 1.0 + rows / 4.0;
    const auto perJoint = (stroke.getJointStyle() == juce::PathStrokeType::curved ? 4.0 : 1.0) * (1.0 + rows / 4.0);
    weight.rows = weight.dashes * side * (round ? 1.0 + 2.0 * std::sqrt (rows) : 1.0);
    weight.cost = weight.dashes * perDash + lines * perJoint + weight.rows / 100.0;
    return weight;
}

SvgDashes::Result SvgDashes::bound (juce::XmlElement& document, Drawing drawing, double costLeft,
                                    const std::function<bool (const SvgReferences::Work&)>& mayMeasure)
{
    Result result;

    if (! mentionsDashes (document))
        return result;

    std::vector<Outline> outlines;
    collectOutlines (document, nullptr, outlines);

    if (outlines.empty())
        return result;

    const auto undash = [&] (const juce::String& why)
    {
        for (const auto& outline : outlines)
            outline.element->setAttribute ("stroke-dasharray", "none");

        result.lines.add ("has dashed strokes that " + why + "; they are drawn solid");
        return result;
    };

    if (outlines.size() * 2 >= 0xffffff)
        return undash ("are too many to measure");

    // The copy draws no dashed stroke, so nothing is dashed: each outline's
    // fill numbers it. For each outline a twin draws its stroke solid, which
    // gives the stroke's width, caps and joints: the twins of an element's
    // outlines are in a plain group inside it, so that they take the same
    // style (a group of its own keeps the reader's work on the element's
    // children, which grows with their square, as it was).
    juce::XmlElement copy (document);
    std::vector<Outline> copied;
    collectOutlines (copy, nullptr, copied);
    const auto count = copied.size();
    std::map<juce::XmlElement*, std::vector<std::pair<juce::XmlElement*, int>>> twinGroups;

    for (size_t i = count; i-- > 0;)
    {
        auto& element = *copied[i].element;
        auto* twin = new juce::XmlElement (element);
        twin->removeAttribute ("id");
        twin->setAttribute ("stroke-dasharray", "none");
        twin->setAttribute ("clip-path", "none");
        twin->setAttribute ("fill", colourNumber (count + i + 1));
        twin->setAttribute ("fill-opacity", "1");
        twin->setAttribute ("opacity", "1");

        element.setAttribute ("stroke", "none");
        element.setAttribute ("fill", colourNumber (i + 1));
        element.setAttribute ("fill-opacity", "1");
        element.setAttribute ("opacity", "1");

        // Groups of at most 64 twins: the reader's work on the children of
        // an element grows with their square.
        auto& groups = twinGroups[copied[i].parent];

        if (groups.empty() || groups.back().second == 64)
            groups.emplace_back (new juce::XmlElement ("g"), 0);

        groups.back().first->prependChildElement (twin);
        ++groups.back().second;
    }

    for (auto& [parent, groups] : twinGroups)
    {
        auto* twins = new juce::XmlElement ("g");

        for (auto& group : groups)
            twins->prependChildElement (group.first);

        // A <switch> draws its first group: the twins come after it.
        if (parent != nullptr && parent->hasTagName ("switch"))
            parent->addChildElement (twins);
        else if (parent != nullptr)
            parent->prependChildElement (twins);
        else
            delete twins;
    }

    // The copy is read only when that is within bounds; otherwise its work
    // is not taken.
    juce::String refusal;
    SvgReferences::Work measuring;

    if (! SvgReferences::check (copy, refusal, &measuring))
        return undash ("could not be measured within what reading a picture may take");

    if (mayMeasure && ! mayMeasure (measuring))
        return undash ("could not be measured within what reading the editor's pictures may take");

    result.measuringWork = measuring;

    std::vector<Measured> measured (count);

    if (auto drawn = juce::Drawable::createFromSVG (copy))
    {
        collect (*drawn, measured);

        // How many pixels a unit of the drawing takes where it is drawn.
        const auto bounds = drawn->getDrawableBounds();
        auto scale = 1.0;

        if (drawing.stretched)
            scale = bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f
                        ? juce::jmax (drawing.width / static_cast<double> (bounds.getWidth()),
                                      drawing.height / static_cast<double> (bounds.getHeight()))
                        : infinity;

        const auto side = drawing.getSide();
        int undashed = 0;

        for (size_t i = 0; i < count; ++i)
        {
            const auto& m = measured[i];

            if (m.dashed.empty())
                continue;

            // A stroke the copy does not show is taken as wide as the area.
            const auto stroke = m.stroke.value_or (juce::PathStrokeType (static_cast<float> (side / juce::jmax (scale, 1.0e-9))));
            Weight all, most;

            for (const auto& [path, lengths] : m.dashed)
            {
                const auto weight = weigh (path, lengths, stroke, scale, side);
                all.cost += weight.cost;
                all.dashes += weight.dashes;

                if (! (weight.rows <= most.rows))
                    most = weight;
            }

            if (m.stroke.has_value() && m.stroke->getStrokeThickness() <= 0.0f)
                continue;

            const auto tooMany = ! (most.rows <= maxRowsPerStroke);
            const auto beyondPicture = ! tooMany && ! (result.cost + all.cost <= maxCostPerPicture);
            const auto beyondEditor = ! tooMany && ! beyondPicture && ! (result.cost + all.cost <= costLeft);

            if (! tooMany && ! beyondPicture && ! beyondEditor)
            {
                result.cost += all.cost;
                continue;
            }

            outlines[i].element->setAttribute ("stroke-dasharray", "none");

            if (++undashed > 10)
                continue;

            const auto what = "has a dashed <" + outlines[i].element->getTagNameWithoutNamespace() + "> (outline "
                              + juce::String (i + 1) + ")";

            if (tooMany)
            {
                const auto rowsPerDash = most.dashes > 0.0 && std::isfinite (most.rows) ? most.rows / most.dashes : side;
                result.lines.add (what + " that would make " + describeCount (most.dashes)
                                  + " at the size it is drawn, more than the "
                                  + juce::String (static_cast<juce::int64> (maxRowsPerStroke / rowsPerDash))
                                  + " a stroke may have there; it is drawn solid");
            }
            else
            {
                result.lines.add (what + " whose " + describeCount (all.dashes)
                                  + ", weighed by the pixel rows they cover where it is drawn, would bring "
                                  + (beyondPicture ? "the picture's dashes beyond the "
                                                         + juce::String (static_cast<juce::int64> (maxCostPerPicture))
                                                         + " a picture may have"
                                                   : "the dashes of the editor's pictures beyond what they may have "
                                                         "together (" + juce::String (static_cast<juce::int64> (costLeft))
                                                         + " were left)")
                                  + "; it is drawn solid");
            }
        }

        if (undashed > 10)
            result.lines.add ("has " + juce::String (undashed - 10) + " more dashed strokes drawn solid for the same reasons");
    }

    return result;
}
