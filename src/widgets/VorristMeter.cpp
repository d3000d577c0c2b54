#include "VorristMeter.h"

#include "FileUtilities.h"

#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

juce::Colour colourOf (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return juce::Colour::fromString (W::getStringProp (tree, property));
}
} // namespace

void VorristMeter::Overlay::paint (juce::Graphics& g)
{
    if (cornerRadius <= 0.0f)
    {
        g.fillAll (overlayFill);
        return;
    }

    // Only the frame's rounded inside, so that the frame's corners show
    // beside the overlay.
    juce::Path inside;
    inside.addRoundedRectangle (frameInside.translated (static_cast<float> (-getX()), static_cast<float> (-getY())),
                                cornerRadius);
    g.setColour (overlayFill);
    g.fillPath (inside);
}

//==============================================================================
VorristMeter::VorristMeter (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    outlineColour = colourOf (widgetTree, ids::outlinecolour);
    outlineThickness = W::getNumProp (widgetTree, ids::outlinethickness);
    corners = getIntProp (widgetTree, ids::corners);
    isVertical = W::getStringProp (widgetTree, ids::orientation) == "vertical";
    overlay.overlayFill = colourOf (widgetTree, ids::overlaycolour);

    setName (W::getStringProp (widgetData, ids::name));
    initialiseCommonAttributes (this, widgetData);

    setValue (widgetData);

    if (const auto* colours = W::getProperty (widgetData, ids::metercolour).getArray())
        for (const auto& colour : *colours)
            meterColours.add (juce::Colour::fromString (colour.toString()));

    buildGradient();
    addAndMakeVisible (overlay);
}

VorristMeter::~VorristMeter()
{
}

void VorristMeter::buildGradient()
{
    const auto n = meterColours.size();
    const auto first = n > 0 ? meterColours.getFirst() : juce::Colours::transparentBlack;
    const auto last = n > 0 ? meterColours.getLast() : juce::Colours::transparentBlack;
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    // Vertical meters run from the top-left to the bottom-right corner.
    gradient = juce::ColourGradient (first, 0.0f, isVertical ? 0.0f : height, last, width, height, false);

    // Inner colours sit at i / n, n being the number of colours.
    for (int i = 1; i < n - 1; ++i)
        gradient.addColour (static_cast<float> (i) / static_cast<float> (n), meterColours.getReference (i));
}

//==============================================================================
void VorristMeter::setValue (const juce::ValueTree& tree)
{
    // Clamped once, so that no bound overflows: NaN and anything below 0
    // (-inf among them) is empty, anything above 1 full.
    const auto raw = static_cast<double> (W::getNumProp (tree, ids::value));
    const auto level = std::isnan (raw) ? 0.0 : juce::jlimit (0.0, 1.0, raw);
    const auto t = static_cast<double> (outlineThickness);
    const auto width = static_cast<double> (getWidth());
    const auto height = static_cast<double> (getHeight());

    // The overlay reaches out to whole pixels over the inner area's edges
    // (t to the size less t), so that no sliver of the gradient shows beside
    // it at the empty end; only the edge at the level is rounded toward the
    // lit side.
    // The lit part is the level's share of the inner length.
    const auto inner = juce::Rectangle<double>::leftTopRightBottom (t, t, width - t, height - t);
    // Levels arrive in single precision: 0.9 is 0.8999999762.
    constexpr auto slack = 1.0e-3;
    const auto outward = [] (double edge) { return FileUtilities::truncateToInt (std::ceil (edge - slack)); };
    const auto inward = [] (double edge) { return FileUtilities::truncateToInt (std::floor (edge + slack)); };

    const auto left = isVertical ? inward (inner.getX()) : inward (t + level * juce::jmax (0.0, inner.getWidth()));
    const auto top = inward (inner.getY());
    const auto right = outward (inner.getRight());
    const auto bottom = isVertical ? outward (t + (1.0 - level) * juce::jmax (0.0, inner.getHeight()))
                                   : outward (inner.getBottom());

    overlay.setBounds (left, top, juce::jmax (0, right - left), juce::jmax (0, bottom - top));
    overlay.frameInside = getLocalBounds().toFloat().reduced (outlineThickness);
    overlay.cornerRadius = static_cast<float> (corners);
}

void VorristMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto radius = static_cast<float> (corners);

    g.setColour (outlineColour);
    g.fillRoundedRectangle (bounds, radius);

    const auto inner = bounds.reduced (outlineThickness);

    if (! inner.isEmpty())
    {
        // An overlay that hides nothing: the gradient stops at the level.
        if (overlay.overlayFill.isTransparent())
            g.excludeClipRegion (overlay.getBounds());

        g.setGradientFill (gradient);
        g.fillRoundedRectangle (inner, radius);
    }
}

void VorristMeter::resized()
{
    overlay.setBounds (getLocalBounds());
    setValue (widgetData);
}

void VorristMeter::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == ids::value)
    {
        setValue (tree);
        return;
    }

    // Shown at the overlay's next repaint.
    overlay.overlayFill = colourOf (tree, ids::overlaycolour);
    handleCommonUpdates (this, tree, false, property);
}
