// The main look-and-feel's popup menus, alert box, tooltips, window title
// bars and scroll bars.

#include "DrawingTestHelpers.h"
#include "TestSupport.h"
#include "MainLookAndFeel.h"

#include <gtest/gtest.h>

using namespace DrawingTest;

namespace
{
// Returns true at the first pixel that isInk accepts in columns fromX up to, but not including,
// toX, over the full height. The limits are clamped to the image, so a caller may pass bounds
// beyond its edges. An empty range gives false.
bool inkBetween (const juce::Image& image, int fromX, int toX, const std::function<bool (juce::Colour)>& isInk)
{
    for (int x = juce::jmax (0, fromX); x < juce::jmin (toX, image.getWidth()); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (isInk (image.getPixelAt (x, y)))
                return true;

    return false;
}

//==============================================================================
TEST (PopupMenuItemTest, SeparatorRunsFromHalfHeightToRowThree)
{
    MainLookAndFeel lookAndFeel;

    // Both highlight states must give the same line. A highlight fill would show up in the pixel
    // checked at (50, 8).
    for (const auto highlighted : { false, true })
    {
        const auto image = drawInto (100, 10, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, highlighted, false,
                                                                      false, {}, {}, nullptr, nullptr); });
        keepSnapshot (image, highlighted ? "menu separator highlighted" : "menu separator");

        // Only coverage counts here, so the checks hold for whatever colour the line has.
        const auto lineAt = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0; };
        // A line centred on y = 5 straddles rows 4 and 5, so ink in either row is accepted. The
        // right-hand end gets the same latitude around y = 3.
        EXPECT_TRUE (lineAt (0, 4) || lineAt (0, 5)) << "starts at (0, 5)";
        EXPECT_TRUE (lineAt (99, 2) || lineAt (99, 3)) << "ends at (w, 3)";
        // Row 5 has to be clear at the right-hand end, which tells the sloping line from a level
        // one at half height.
        EXPECT_FALSE (lineAt (99, 5));
        EXPECT_EQ (image.getPixelAt (50, 8).getAlpha(), 0) << "a separator is never filled";
    }

    // With a height of 6, half the height is 3, the same as the fixed end row. Both ends then
    // cover row 2 equally, and their alpha values match.
    const auto flat = drawInto (100, 6, [&] (juce::Graphics& g)
                                { lookAndFeel.drawPopupMenuItem (g, { 0, 0, 100, 6 }, true, true, false, false, false, {},
                                                                 {}, nullptr, nullptr); });
    EXPECT_EQ (flat.getPixelAt (2, 2).getAlpha(), flat.getPixelAt (97, 2).getAlpha()) << "6 high: horizontal at y = 3";
}

TEST (PopupMenuItemTest, TextAndShortcutColours)
{
    MainLookAndFeel lookAndFeel;
    const auto grey = juce::Colours::black.brighter (0.6f);
    const auto cornflower = juce::Colours::cornflowerblue;
    // Builds a pixel test for one colour. The alpha limit of 200 skips the blended edges of
    // glyphs, and the expected colour takes on the pixel's own alpha, so only red, green and blue
    // are compared. The inner lambda copies the colour and stays valid after the outer call
    // returns.
    const auto isNear = [] (juce::Colour expected)
    { return [expected] (juce::Colour c) { return c.getAlpha() > 200 && near (c, expected.withAlpha (c.getAlpha()), 12); }; };

    struct Case
    {
        const char* name;
        bool highlighted;
        bool ticked;
        bool subMenu;
        // Null stands for an item without a colour of its own, which is then drawn in the default
        // grey.
        const juce::Colour* textColour;
        juce::Colour textInk;
        juce::Colour shortcutInk;
    };

    // Each row after the second changes one flag of the "given colour" row. A tick or a sub-menu
    // turns only the shortcut cornflower blue, while a highlight overrides the given red for both
    // text and shortcut.
    const Case cases[] {
        { "plain", false, false, false, nullptr, grey, grey },
        { "given colour", false, false, false, &red, red, red },
        { "ticked", false, true, false, &red, red, cornflower },
        { "sub-menu", false, false, true, &red, red, cornflower },
        { "highlighted", true, false, false, &red, juce::Colour (0xff0a0a0a), juce::Colour (0xff0a0a0a) },
    };

    for (const auto& c : cases)
    {
        // The same letters serve as text and shortcut, so the two can be told apart only by the
        // columns they are drawn in.
        const auto image = drawInto (300, 20, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawPopupMenuItem (g, { 0, 0, 300, 20 }, false, true, c.highlighted, c.ticked,
                                                                      c.subMenu, "MMMM", "MMMM", nullptr, c.textColour); });
        keepSnapshot (image, juce::String ("menu item ") + c.name);

        // Columns 20 to 99 hold the item text and 200 to 279 the shortcut. The ranges are far
        // apart, so one cannot satisfy the check for the other.
        EXPECT_TRUE (inkBetween (image, 20, 100, isNear (c.textInk))) << c.name << ": text";
        EXPECT_TRUE (inkBetween (image, 200, 280, isNear (c.shortcutInk))) << c.name << ": shortcut";

        if (c.highlighted)
        {
            // Column 150 lies between text and shortcut, so the pixel shows the highlight fill
            // alone.
            EXPECT_TRUE (near (image.getPixelAt (150, 2), juce::Colour (0xffc8c8c8), 2));
        }
        else
        {
            EXPECT_EQ (image.getPixelAt (150, 2).getAlpha(), 0) << c.name;
        }

        // The tick is about 43 in each channel, well away from the grey text at about 96 and the
        // highlighted text at 10. Comparing with c.ticked also requires unticked rows to have none
        // of it.
        EXPECT_EQ (inkBetween (image, 5, 15, isNear (juce::Colours::black.brighter (0.2f))), c.ticked) << c.name << ": tick";
    }
}

//==============================================================================
TEST (ScrollBarTest, Sizes)
{
    MainLookAndFeel lookAndFeel;

    juce::ScrollBar narrow (true);
    narrow.setBounds (0, 0, 12, 200);
    // The minimum thumb is twice the bar's thickness: 2 × 12 = 24.
    EXPECT_EQ (lookAndFeel.getMinimumScrollbarThumbSize (narrow), 24);

    juce::ScrollBar vertical (true);
    vertical.setBounds (0, 0, 18, 300);
    // The button is 2 pixels longer than the bar is thick: 18 + 2 = 20.
    EXPECT_EQ (lookAndFeel.getScrollbarButtonSize (vertical), 20);

    // For a horizontal bar the height is the thickness, so 14 gives a button of 16 and a thumb of
    // 28. Using the width of 300 would give far larger values.
    juce::ScrollBar horizontal (false);
    horizontal.setBounds (0, 0, 300, 14);
    EXPECT_EQ (lookAndFeel.getScrollbarButtonSize (horizontal), 16);
    EXPECT_EQ (lookAndFeel.getMinimumScrollbarThumbSize (horizontal), 28);

    EXPECT_EQ (lookAndFeel.getDefaultScrollbarWidth(), 18);
}

TEST (ScrollBarTest, ThumbLengthHasALowerBound)
{
    MainLookAndFeel lookAndFeel;
    // With a blue track, each pixel that isn't blue belongs to the thumb.
    lookAndFeel.setColour (juce::ScrollBar::backgroundColourId, blue);

    juce::ScrollBar vertical (true);
    vertical.setBounds (0, 0, 18, 100);
    const auto tall = drawInto (18, 100, [&] (juce::Graphics& g)
                                { lookAndFeel.drawScrollbar (g, vertical, 0, 0, 18, 100, true, 10, 2, false, false); });

    // A thumb size of 2 gives a thumb 1 pixel long, at y = 13.
    EXPECT_FALSE (near (tall.getPixelAt (9, 13), blue, 10)) << describe (tall.getPixelAt (9, 13));
    // Rows 12 and 14 still show the track, which pins the thumb to exactly one row.
    EXPECT_TRUE (near (tall.getPixelAt (9, 12), blue, 10));
    EXPECT_TRUE (near (tall.getPixelAt (9, 14), blue, 10));

    // The isVertical argument picks the direction, so the vertical ScrollBar object can be passed
    // again. The same start and size now give no thumb at all: the lower bound is 0 pixels across
    // and 1 pixel down.
    const auto wide = drawInto (100, 18, [&] (juce::Graphics& g)
                                { lookAndFeel.drawScrollbar (g, vertical, 0, 0, 100, 18, false, 10, 2, false, false); });
    EXPECT_EQ (countPixels (wide, [] (juce::Colour c) { return ! near (c, blue, 0); }), 0) << "length 0";

    const auto normal = drawInto (18, 100, [&] (juce::Graphics& g)
                                  { lookAndFeel.drawScrollbar (g, vertical, 0, 0, 18, 100, true, 10, 40, false, false); });
    keepSnapshot (normal, "scroll bar");
    // A thumb of 40 starting at 10 covers row 30 in the middle of the bar. Column 1 of that row is
    // still track, because the thumb is inset from the sides.
    EXPECT_FALSE (near (normal.getPixelAt (9, 30), blue, 10));
    EXPECT_TRUE (near (normal.getPixelAt (1, 30), blue, 10));
}

//==============================================================================
// Alert windows go on the desktop as they are made.
TEST (AlertBoxTest, IconOnlyWithAnIconType)
{
    TestSupport::ignoreXErrors();
    MainLookAndFeel lookAndFeel;
    const juce::Colour ground (0xff52636a);
    const juce::Colour signGreen (0xff93d200);

    // Warning and question share one green sign, so both are probed for the same colour. NoIcon is
    // the counter-example.
    for (const auto icon : { juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::QuestionIcon,
                             juce::MessageBoxIconType::NoIcon })
    {
        juce::AlertWindow alert ("Title", {}, icon);
        // The probed points assume a window of 400 by 200, whatever size the constructor picked.
        alert.setSize (400, 200);
        alert.setColour (juce::AlertWindow::outlineColourId, red);
        // An empty layout keeps text off the probed pixels.
        juce::TextLayout layout;

        const auto image = drawInto (400, 200, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawAlertBox (g, alert, { 10, 120, 380, 60 }, layout); });
        keepSnapshot (image, "alert icon " + juce::String (static_cast<int> (icon)));

        const auto withIcon = icon != juce::MessageBoxIconType::NoIcon;
        EXPECT_EQ (near (image.getPixelAt (30, 60), signGreen, 20), withIcon) << describe (image.getPixelAt (30, 60));
        // Without an icon the pixel must be the plain ground. Merely not being green would also
        // let some other drawing through.
        EXPECT_EQ (near (image.getPixelAt (30, 60), ground, 2), ! withIcon);
        EXPECT_TRUE (isMostlyRed (image.getPixelAt (0, 150))) << "outline";
    }
}

TEST (AlertBoxTest, TextAreaStartsFurtherRightAndIsNarrower)
{
    TestSupport::ignoreXErrors();
    MainLookAndFeel lookAndFeel;
    juce::AlertWindow alert ("Title", {}, juce::MessageBoxIconType::NoIcon);
    alert.setSize (400, 200);
    alert.setColour (juce::AlertWindow::textColourId, juce::Colours::white);
    // All three channels must be high, which leaves out the box's ground and other saturated
    // colours.
    const auto white = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };

    // The text area (10, 120, 380, 60) becomes (120, 120, 180, 60).
    for (const auto right : { false, true })
    {
        juce::AttributedString text;
        text.setJustification (right ? juce::Justification::topRight : juce::Justification::topLeft);
        text.append ("MMMM", juce::Font (15.0f), juce::Colours::white);
        juce::TextLayout layout;
        // The layout is 60 wide and the area 180, so its placement shows. Right-justified text has
        // to end at 120 + 180 = 300; a layout left at the start of the area would end near 180.
        layout.createLayout (text, 60.0f);

        // Only rows 110 to 189 are kept, so white drawn above the text area cannot count. The crop
        // starts at column 0, which leaves the x positions unchanged.
        const auto image = drawInto (400, 200, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawAlertBox (g, alert, { 10, 120, 380, 60 }, layout); })
                               .getClippedImage ({ 0, 110, 400, 80 });
        keepSnapshot (image, right ? "alert text right" : "alert text left");

        if (right)
        {
            EXPECT_TRUE (inkBetween (image, 290, 300, white));
            // Column 300 is left unchecked, as a glyph edge may bleed into it.
            EXPECT_FALSE (inkBetween (image, 301, 400, white));
        }
        else
        {
            EXPECT_FALSE (inkBetween (image, 0, 120, white));
            EXPECT_TRUE (inkBetween (image, 120, 130, white));
        }
    }
}

TEST (TooltipTest, WhiteGroundAndBalancedLines)
{
    MainLookAndFeel lookAndFeel;
    const auto dark = [] (juce::Colour c) { return c.getRed() < 100 && c.getAlpha() > 200; };

    const auto shortTip = drawInto (80, 20, [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, "Gain", 80, 20); });
    // An outline would run through the corner pixel, so exact white there rules one out.
    EXPECT_TRUE (near (shortTip.getPixelAt (0, 0), juce::Colours::white, 0)) << "no outline";
    EXPECT_TRUE (inkBetween (shortTip, 20, 60, dark));

    const juce::String longText ("This tooltip says a good deal more than fits on a single line of four hundred pixels");
    const auto longTip = drawInto (420, 60, [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, longText, 420, 60); });
    keepSnapshot (longTip, "tooltip");

    // Counts lines of text, not pixel rows: it goes up only when an inked row follows a blank one.
    // Ink in rows 15 to 27 and 32 to 44, for example, would give 2.
    int rowsWithInk = 0;
    auto inLine = false;

    for (int y = 0; y < 60; ++y)
    {
        auto ink = false;

        for (int x = 0; x < 420 && ! ink; ++x)
            ink = dark (longTip.getPixelAt (x, y));

        rowsWithInk += ink && ! inLine ? 1 : 0;
        inLine = ink;
    }

    EXPECT_EQ (rowsWithInk, 2) << "two lines";
    EXPECT_FALSE (inkBetween (longTip, 0, 20, dark)) << "balanced lines leave both margins";
    EXPECT_FALSE (inkBetween (longTip, 400, 420, dark));
}

//==============================================================================
TEST (TitleBarTest, FlatGroundAndTextColours)
{
    MainLookAndFeel lookAndFeel;
    const juce::Colour ground (0xff203040);

    struct Case
    {
        const char* name;
        bool transparentText;
    };

    for (const auto& c : { Case { "inactive", false }, Case { "transparent text", true } })
    {
        // The window has no title bar buttons and is not put on the desktop, so it cannot become
        // active.
        juce::DocumentWindow window ("Title", ground, 0, false);

        if (c.transparentText)
            window.setColour (juce::DocumentWindow::textColourId, juce::Colours::transparentBlack);

        // The expected text colour below is the one for an inactive window, so the test stops here
        // if that doesn't hold.
        ASSERT_FALSE (window.isActiveWindow());

        const auto image = drawInto (200, 24, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawDocumentWindowTitleBar (window, g, 200, 24, 0, 200, nullptr, false); });
        keepSnapshot (image, juce::String ("title bar ") + c.name);

        EXPECT_EQ (image.getPixelAt (2, 0), ground) << "no gradient with a contrast of 0";
        EXPECT_EQ (image.getPixelAt (2, 23), ground);

        // With no text colour set, the title is drawn in a colour derived from the window's
        // ground.
        const auto expected = ground.contrasting (0.4f);
        const auto textPixels = countPixels (image, [&] (juce::Colour p) { return near (p, expected, 4); });
        EXPECT_EQ (textPixels > 0, ! c.transparentText) << c.name;
        // Counting each pixel that differs from the ground also catches text drawn in some
        // unexpected colour, which the check above would miss.
        EXPECT_EQ (countPixels (image, [&] (juce::Colour p) { return p != ground; }) > 0, ! c.transparentText) << c.name;
    }

    // The title space runs from 30 to 30 + 100 = 130, and the long title has to be cut to fit into
    // it.
    juce::DocumentWindow window ("A title far longer than the space it is given", ground, 0, false);
    const auto image = drawInto (300, 24, [&] (juce::Graphics& g)
                                 { lookAndFeel.drawDocumentWindowTitleBar (window, g, 300, 24, 30, 100, nullptr, false); });
    keepSnapshot (image, "title bar cut");
    const auto ink = [&] (juce::Colour p) { return p != ground; };
    EXPECT_FALSE (inkBetween (image, 0, 30, ink));
    EXPECT_TRUE (inkBetween (image, 30, 40, ink)) << "starts at titleSpaceX";
    EXPECT_FALSE (inkBetween (image, 131, 300, ink));

    // A title bar of zero width draws nothing, although the image itself has room for stray
    // drawing.
    EXPECT_TRUE (isBlank (drawInto (10, 10, [&] (juce::Graphics& g)
                                    { lookAndFeel.drawDocumentWindowTitleBar (window, g, 0, 24, 0, 0, nullptr, false); })));
}
} // namespace
