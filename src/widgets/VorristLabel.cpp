/*
 * Paints a rounded box with one piece of text and sends a toggled 0 or 1 to its channel on each
 * plain click. The constructor and valueTreePropertyChanged copy tree properties into fields, and
 * paint works from those fields alone, so a change shows once a repaint follows. The owner may be
 * null, in which case the default font is used and clicks reach no channel.
 */
#include "VorristLabel.h"


namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
} // namespace

VorristLabel::VorristLabel (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    cornerSize = W::getNumProp (widgetData, ids::corners);
    fontSize = getIntProp (widgetData, ids::fontsize);
    text = W::getStringProp (widgetData, ids::text);
    readStyle();

    setName (W::getStringProp (widgetData, ids::name));

    // Listening first: the common set-up's write of `toFront` comes back
    // through valueTreePropertyChanged while this constructor runs.
    initialiseCommonAttributes (this, widgetData);
    justification = justificationFor (W::getStringProp (widgetData, ids::align));

    // With `mouseInteraction` at 0 the label lets clicks through to whatever lies beneath, and
    // mouseDown is not called.
    setInterceptsMouseClicks (getIntProp (widgetData, ids::mouseinteraction) != 0, true);

    if (owner != nullptr)
        if (auto typeface = owner->getFontFileTypeface())
            font = juce::Font (typeface);
}

VorristLabel::~VorristLabel()
{
    setLookAndFeel (nullptr);
}

juce::Justification VorristLabel::justificationFor (const juce::String& alignWord)
{
    if (alignWord == "centre")
        return juce::Justification::centred;

    if (alignWord == "left")
        return juce::Justification::left;

    if (alignWord == "top")
        return juce::Justification::centredTop;

    // Any other word, including an empty or differently capitalised one, aligns to the right.
    return juce::Justification::right;
}

void VorristLabel::readStyle()
{
    styleFlags = getIntProp (widgetData, ids::fontstyle);
    colourText = W::getStringProp (widgetData, ids::colour);
    fontColourText = W::getStringProp (widgetData, ids::fontcolour);
}

void VorristLabel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour::fromString (colourText));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);

    g.setColour (juce::Colour::fromString (fontColourText));
    font.setStyleFlags (styleFlags);

    // At least 1 by 1, so the font height taken from the area below stays above zero.
    const juce::Rectangle<int> area (0, 0, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()));

    if (fontSize != 0)
    {
        font.setHeight (static_cast<float> (fontSize));
        g.setFont (font);
        g.drawText (text, area.toFloat(), justification, false);
    }
    else
    {
        // A font size of 0 means the text is as tall as the label: 24 pixels high gives a font
        // height of 24. The text is fitted on one line and not squeezed horizontally.
        font.setHeight (static_cast<float> (area.getHeight()));
        g.setFont (font);
        g.drawFittedText (text, area, justification, 1, 1.0f);
    }
}

void VorristLabel::mouseDown (const juce::MouseEvent& e)
{
    // isPopupMenu is the right button alone on some systems: ctrl is checked
    // on its own.
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
        return;

    // The state flips before it is sent, so the channel receives the new value: a click at 0
    // writes 1 and the next writes 0.
    clickState = 1 - clickState;

    if (owner != nullptr)
        owner->writeChannel (channel, static_cast<double> (clickState));
}

void VorristLabel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    justification = justificationFor (W::getStringProp (widgetData, ids::align));
    text = getCurrentText (widgetData);
    readStyle();
    handleCommonUpdates (this, widgetData, false, identifier);
    repaint();
}
