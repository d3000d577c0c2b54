#include "VorristPath.h"

#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
} // namespace

VorristPath::VorristPath (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    readShape();
    setName (W::getStringProp (widgetData, ids::name));

    // Listening first: the common set-up's write of `toFront` comes back
    // through valueTreePropertyChanged while this constructor runs.
    initialiseCommonAttributes (this, widgetData);
}

VorristPath::~VorristPath()
{
}

void VorristPath::readShape()
{
    colour = juce::Colour::fromString (W::getStringProp (widgetData, ids::colour));

    // The path is built here, so painting never reads the shared tree.
    polyline = makePolyline (W::getProperty (widgetData, ids::points));
}

juce::Path VorristPath::makePolyline (const juce::var& points)
{
    juce::Path path;
    const auto* numbers = points.getArray();

    if (numbers == nullptr || numbers->size() < 2)
        return path;

    const auto count = numbers->size() - numbers->size() % 2;

    // The rasteriser works in integers: a coordinate that is not finite or
    // lies far beyond any screen would overflow it.
    for (int i = 0; i < count; ++i)
        if (const auto v = static_cast<double> (numbers->getReference (i)); ! (std::abs (v) <= maxCoordinate))
            return path;

    const auto at = [numbers] (int i) { return static_cast<float> (static_cast<double> (numbers->getReference (i))); };
    path.startNewSubPath (at (0), at (1));

    for (int i = 2; i + 1 < count; i += 2)
        path.lineTo (at (i), at (i + 1));

    return path;
}

void VorristPath::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.strokePath (polyline, juce::PathStrokeType (strokeThickness, juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::butt));
}

void VorristPath::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    handleCommonUpdates (this, widgetData, false, identifier);
    readShape();
    repaint();
}
