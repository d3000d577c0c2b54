// How the preset button's menu is drawn.

#include "VorristPresetButton.h"

// This replaces the base class drawing and does not call it, so the one flat fill is all that lies
// behind the items.
void VorristPresetButton::PopupMenuLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int, int,
                                                                                   const juce::PopupMenu::Options&)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

// A separator is drawn and returns early. For other items `r` is used up from the outside in: the
// icon column leaves on the left, the submenu arrow and a 3 pixel margin on the right, and the
// text is fitted into what remains. Moving one of these steps shifts everything after it.
void VorristPresetButton::PopupMenuLookAndFeel::drawPopupMenuItem (
    juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
    bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
    const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // An etched line: dark above light, 5 pixels in from either end.
        auto r = area.reduced (5, 0);
        // Leaves the two rows at the middle of the item: with a height of 10, 4 pixels are cut
        // off, the dark row is row 4 and the light row is row 5.
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        // The highlight colour also replaces a colour given for the single item, so the text keeps
        // its contrast with the highlight.
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // Must follow setColour, which would replace the opacity again. The tick, arrow and text drawn
    // below take on the dimming.
    if (! isActive)
        g.setOpacity (0.3f);

    const auto menuFont = getPopupMenuFont();
    auto font = menuFont;
    // Only ever shrinks the font: in a row 21 pixels high the limit is 15, so a font of 17 becomes
    // 15 and one of 14 stays.
    const auto maxFontHeight = static_cast<float> (area.getHeight()) / 1.4f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The icon column is kept whether or not anything is drawn in it.
    const auto iconWidth = juce::jmin (r.getWidth(), (3 * r.getHeight()) / 4);
    // An item 22 pixels high gives an `r` of 20, a column 15 wide and, after the 3 pixel inset, 9
    // by 14 for the picture.
    const auto iconArea = r.removeFromLeft (iconWidth).reduced (3).toFloat();

    // An icon takes precedence: a ticked item that has one shows no tick.
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        const auto arrowHeight = 0.6f * menuFont.getAscent();
        const auto arrowWidth = juce::jmin (r.getWidth(), static_cast<int> (arrowHeight));
        const auto x = static_cast<float> (r.getRight() - arrowWidth);
        const auto y = static_cast<float> (r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.addTriangle (x, y - arrowHeight * 0.5f, x, y + arrowHeight * 0.5f, x + arrowHeight * 0.6f, y);
        g.fillPath (arrow);
        r.removeFromRight (arrowWidth);
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void VorristPresetButton::PopupMenuLookAndFeel::drawPopupMenuColumnSeparatorWithOptions (
    juce::Graphics& g, const juce::Rectangle<int>& bounds, const juce::PopupMenu::Options& options)
{
    // The preset menu has no target component: its columns are only spaced.
    if (options.getTargetComponent() == nullptr)
        return;

    // The line runs down the middle of the gap: a 10 pixel gap puts it 5 pixels from the left
    // edge.
    const auto x = static_cast<float> (bounds.getX()) + static_cast<float> (bounds.getWidth()) / 2.0f;
    const float dashes[] { 5.0f, 5.0f };
    g.setColour (juce::Colours::green.brighter (0.4f));
    g.drawDashedLine ({ x, static_cast<float> (bounds.getY()), x, static_cast<float> (bounds.getBottom()) }, dashes, 2,
                      3.0f);
}
