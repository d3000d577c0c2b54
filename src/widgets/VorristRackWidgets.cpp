/*
 * Draws the rack decorations, either from SVG text held in the code or, for the lamp, from two
 * plain discs. The pictures share one base class that parses its document at construction and
 * stretches the result at each paint; the derived classes only choose the document. The lamp keeps
 * one colour whose alpha follows `value`. Painting uses what the members hold and does not read
 * the tree, so a property change must update the members first and then ask for a repaint.
 */
#include "VorristRackWidgets.h"

#include "LookAndFeelShared.h"
#include "PictureCache.h"

#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// A light grey head with a dark rim and a cross slot.
const char* const screwDocument = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<svg xmlns="http://www.w3.org/2000/svg" width="3.9687497mm" height="3.9684593mm" viewBox="0 0 3.9687497 3.9684593">
  <circle cx="1.9845" cy="1.9842" r="1.5875" fill="#b3b3b3" stroke="#333333" stroke-width="0.26458332"/>
  <rect x="0.956004" y="1.7894715" width="2.056992" height="0.389457" fill="#4d4d4d" stroke="none"/>
  <rect x="1.7897715" y="0.9557035" width="0.389457" height="2.056993" fill="#4d4d4d" stroke="none"/>
</svg>
)";

// Three rings: the nut, the sleeve and the hole.
const char* const socketDocument = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<svg xmlns="http://www.w3.org/2000/svg" width="8.3556203mm" height="8.3556298mm" viewBox="0 0 8.3556203 8.3556298">
  <circle cx="4.17781" cy="4.17781" r="4.05281" fill="#333333" stroke="#636663" stroke-width="0.25"/>
  <circle cx="4.17781" cy="4.17781" r="2.91868" fill="#333333" stroke="#b3b3b3" stroke-width="0.25"/>
  <circle cx="4.17781" cy="4.17781" r="1.79972" fill="#000000" stroke="none"/>
</svg>
)";
} // namespace

//==============================================================================
VorristRackPicture::VorristRackPicture (juce::ValueTree widgetTree, WidgetHost* editor, const char* svgDocument)
    : WidgetBase (widgetTree, editor),
      drawing (PictureCache::parseSvg (juce::String::fromUTF8 (svgDocument)))
{
    // A decoration takes no typing, so clicking it must not draw the keyboard focus to it.
    setWantsKeyboardFocus (false);
    initialiseCommonAttributes (this, widgetData);
}

VorristRackPicture::~VorristRackPicture()
{
}

void VorristRackPicture::paint (juce::Graphics& g)
{
    LookAndFeelShared::drawStretched (g, drawing.get(), getWidth(), getHeight(), {});
}

void VorristRackPicture::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    handleCommonUpdates (this, widgetData, false, identifier);
    repaint();
}

// A ValueTree is a handle to shared data, so moving it hands on the same tree and not a copy of
// its contents.
VorristScrew::VorristScrew (juce::ValueTree widgetTree, WidgetHost* editor)
    : VorristRackPicture (std::move (widgetTree), editor, screwDocument)
{
}

VorristPort::VorristPort (juce::ValueTree widgetTree, WidgetHost* editor)
    : VorristRackPicture (std::move (widgetTree), editor, socketDocument)
{
}

//==============================================================================
VorristLight::VorristLight (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    // The lamp shows the value its tree holds (the orchestra may have set it
    // before the editor opened); without one it is off, as its channel
    // holds 0, until the orchestra lights it.
    colour = juce::Colour::fromString (W::getStringProp (widgetData, ids::colour))
                 .withAlpha (alphaForValue (W::getNumProp (widgetData, ids::value)));

    initialiseCommonAttributes (this, widgetData);
}

VorristLight::~VorristLight()
{
}

juce::uint8 VorristLight::alphaForValue (double value)
{
    // Written as a negated test so that NaN, for which every comparison is false, also gives 0 and
    // never reaches the cast below.
    if (! (value > 0.0))
        return 0;

    // Stops large values and infinity here, since converting a number that does not fit into a
    // uint8 is undefined.
    if (value >= 1.0)
        return 255;

    // Halves go to the even neighbour, whatever rounding mode the host set.
    const auto scaled = value * 255.0;
    // Worked through: 0.5 gives 127.5, whose whole part 127 is odd, so it goes up to 128; 0.3
    // gives 76.5, whose whole part 76 is even, so it stays 76.
    auto whole = std::floor (scaled);
    const auto fraction = scaled - whole;

    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (whole, 2.0) != 0.0))
        whole += 1.0;

    return static_cast<juce::uint8> (whole);
}

void VorristLight::paint (juce::Graphics& g)
{
    // The black disc is more than a rim: at alpha 0 it shows through completely, so a lamp that is
    // off looks black.
    g.setColour (juce::Colours::black);
    g.fillEllipse (0.0f, 0.0f, static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    g.setColour (colour);
    g.fillEllipse (1.0f, 1.0f, static_cast<float> (getWidth() - 2), static_cast<float> (getHeight() - 2));
}

void VorristLight::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    // withAlpha replaces the alpha and keeps red, green and blue, so a lamp that went to 0 lights
    // up again in its own colour.
    if (identifier == ids::value)
        colour = colour.withAlpha (alphaForValue (W::getNumProp (widgetData, ids::value)));

    handleCommonUpdates (this, widgetData, false, identifier);
    repaint();
}
