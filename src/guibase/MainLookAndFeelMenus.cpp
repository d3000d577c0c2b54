/*
 * Paints the look's menus, alert boxes, tooltips, title bar and scroll bars. Each drawing method
 * works in the component's own coordinates, from (0, 0), and keeps nothing of what it drew. The
 * one thing built here and kept is stopIcon, parsed from stopIconSvg by the first alert that needs
 * it. Menu, tooltip and scroll-bar colours are looked up on this look or fixed in the code, while
 * the alert box asks the alert window for its text and outline colours.
 */
#include "MainLookAndFeel.h"

#include "LookAndFeelShared.h"

// A stop sign: a soft shadow, an outer and an inner octagon in yellow-green
// and a white diagonal cross.
const char* const MainLookAndFeel::stopIconSvg = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <defs>
    <radialGradient id="shadow" cx="24" cy="41" r="20" gradientTransform="matrix(1 0 0 0.25 0 30.75)"
                    gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#000000" stop-opacity="1"/>
      <stop offset="1" stop-color="#000000" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <ellipse cx="24" cy="41" rx="20" ry="5" fill="url(#shadow)" opacity="0.63"/>
  <path d="M15.5 2.5 L32.5 2.5 L45.5 15.5 L45.5 32.5 L32.5 45.5 L15.5 45.5 L2.5 32.5 L2.5 15.5 Z"
        fill="#93d200" stroke="#1a1a1a" stroke-width="1"/>
  <path d="M16.5 4.5 L31.5 4.5 L43.5 16.5 L43.5 31.5 L31.5 43.5 L16.5 43.5 L4.5 31.5 L4.5 16.5 Z"
        fill="#93d200" stroke="#ffffff" stroke-width="1" opacity="0.81"/>
  <path d="M14 17.5 L17.5 14 L24 20.5 L30.5 14 L34 17.5 L27.5 24 L34 30.5 L30.5 34 L24 27.5 L17.5 34 L14 30.5
           L20.5 24 Z"
        fill="#ffffff" stroke="#4d4d4d" stroke-width="1" stroke-linejoin="round"/>
</svg>
)svg";

//==============================================================================
void MainLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Fill and border share one colour, so the border shows only if that colour is translucent:
    // the edge pixels are then painted twice and come out denser.
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    g.fillAll (background);
    g.setColour (background);
    g.drawRect (0, 0, width, height);
}

// Only the size of area counts; its position is ignored. The parts are painted in sequence over
// one another, and each leaves its colour set in g for the next, so reordering them can change
// colours as well as overlaps. The active flag and the icon have no effect on the result.
void MainLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String& shortcutKeyText,
                                             const juce::Drawable*, const juce::Colour* textColour)
{
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto accent = juce::Colours::cornflowerblue;

    // A highlighted item drops its own textColour in favour of the highlight colour, which keeps
    // it readable on the highlight background. Separators never show a highlight.
    if (isHighlighted && ! isSeparator)
    {
        g.fillAll (menuItemsInGivenColours ? findColour (juce::PopupMenu::highlightedBackgroundColourId)
                                           : juce::Colour (0xffc8c8c8));
        g.setColour (menuItemsInGivenColours ? findColour (juce::PopupMenu::highlightedTextColourId)
                                             : juce::Colour (0xff0a0a0a));
    }
    else if (textColour != nullptr)
    {
        g.setColour (*textColour);
    }
    else
    {
        g.setColour (menuItemsInGivenColours ? findColour (juce::PopupMenu::textColourId)
                                             : juce::Colours::black.brighter (0.6f));
    }

    // The text box starts at 20 to clear the tick, which covers x 5 to 15. At a width of 200 it is
    // 160 wide and ends at 180, short of the submenu arrow that starts at 185.
    const auto width = static_cast<float> (w);
    g.drawText (LookAndFeelShared::vorristString (text, juce::Font (11.5f, juce::Font::bold), 0.8f * width), 20, 0,
                static_cast<int> (0.8f * width), h, juce::Justification::left, false);

    if (isSeparator)
    {
        g.setColour (juce::Colour (0x644b555a));
        g.drawLine (0.0f, static_cast<float> (h / 2), width, 3.0f);
    }

    if (isTicked)
    {
        // The image clips the mark: its points at y = 10 and x = 10 lie on the border, so part of
        // the 2-pixel stroke is cut off there. The inner scope ends the drawing context before the
        // image is used.
        juce::Image tick (juce::Image::ARGB, 10, 10, true);
        {
            juce::Graphics tickGraphics (tick);
            juce::Path mark;
            mark.startNewSubPath (3.0f, 7.0f);
            mark.lineTo (5.0f, 10.0f);
            mark.lineTo (10.0f, 0.0f);
            tickGraphics.setColour (juce::Colours::black.brighter (0.2f));
            tickGraphics.strokePath (mark, juce::PathStrokeType (2.0f));
        }

        // The tick keeps its own dark colour. Setting the opaque accent matters for its opacity,
        // because images are drawn with the opacity of the current colour.
        g.setColour (accent);
        g.drawImageAt (tick, 5, h / 2 - 5);
    }

    if (hasSubMenu)
    {
        g.setColour (accent);
        juce::Path arrow;
        // With a line thickness of 0 only the head is visible. For a height of 20 it is 6 long and
        // 6 wide, with its tip 5 pixels from the right edge.
        arrow.addArrow ({ width - 15.0f, 0.5f * static_cast<float> (h), width - 5.0f, 0.5f * static_cast<float> (h) },
                        0.0f, 0.3f * static_cast<float> (h), 0.3f * static_cast<float> (h));
        g.fillPath (arrow);
    }

    // Drawn in whatever colour the steps above left: the accent after a tick or an arrow,
    // otherwise the separator or text colour. For a height of 20 the box starts at 25 and stops 8
    // pixels before the right edge.
    if (shortcutKeyText.isNotEmpty())
    {
        const auto left = 5 * h / 4;
        g.drawText (shortcutKeyText, left, 0, w - left - 8, h, juce::Justification::centredRight, true);
    }
}

//==============================================================================
void MainLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                        const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    g.fillAll (juce::Colour (0xff52636a));

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // Parsed once and reused. If parsing yields nothing, the box is drawn without an icon and
        // the next paint tries again.
        if (stopIcon == nullptr)
            stopIcon = PictureCache::parseSvg (stopIconSvg);

        if (stopIcon != nullptr)
            stopIcon->drawWithin (g, { 20.0f, 20.0f, 80.0f, 80.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The shift of 110 clears the icon, which ends at x = 100, and is applied without an icon too.
    // A text area 500 wide leaves 300 for the text; below 200 the width is held at 0 instead of
    // turning negative.
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX() + 110, textArea.getY(),
                                              juce::jmax (0, textArea.getWidth() - 200), textArea.getHeight())
                            .toFloat());

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

//==============================================================================
void MainLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (juce::Colours::white);

    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centred);
    attributed.append (text, juce::Font (13.0f), findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    // Lines wrap at 400 whatever the tooltip's size; width and height only place the finished text
    // block.
    layout.createLayoutWithBalancedLineLengths (attributed, 400.0f);
    layout.draw (g, { static_cast<float> (width), static_cast<float> (height) });
}

void MainLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                      int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                      bool drawTitleTextOnLeft)
{
    LookAndFeelShared::drawTitleBar (*this, window, g, w, h, titleSpaceX, titleSpaceW, icon,
                                            drawTitleTextOnLeft, titleBarContrast);
}

//==============================================================================
void MainLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int, int, int width, int height,
                                         bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    const auto background = findColour (juce::ScrollBar::backgroundColourId);
    g.fillAll (background);
    // The thumb colour is derived from the background, so it stays visible on any background
    // without a colour of its own.
    g.setColour (background.contrasting (0.3f));

    // The bar is inset by 3 on both long sides: 12 of 18 pixels remain. A vertical thumb at 40 of
    // size 30 covers 43 to 71. The lower limits keep the length from going negative, at 1 for
    // vertical and 0 for horizontal bars.
    if (isScrollbarVertical)
        g.fillRoundedRectangle (3.0f, static_cast<float> (thumbStartPosition + 3), static_cast<float> (width - 6),
                                static_cast<float> (juce::jmax (thumbSize, 3) - 2), 5.0f);
    else
        g.fillRoundedRectangle (static_cast<float> (thumbStartPosition + 3), 3.0f,
                                static_cast<float> (juce::jmax (thumbSize, 2) - 2), static_cast<float> (height - 6),
                                5.0f);
}

int MainLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    // Twice the bar's thickness: a bar of 18 by 200 gets a thumb of at least 36.
    return 2 * juce::jmin (bar.getWidth(), bar.getHeight());
}

int MainLookAndFeel::getDefaultScrollbarWidth()
{
    return 18;
}

int MainLookAndFeel::getScrollbarButtonSize (juce::ScrollBar& bar)
{
    return 2 + (bar.isVertical() ? bar.getWidth() : bar.getHeight());
}
