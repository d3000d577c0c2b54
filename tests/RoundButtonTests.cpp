// The circular button of the table and signal displays: what each name and
// mode draws, its text colour by the brightness of its colour, and the
// presses it reports and counts.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "RoundButton.h"

namespace
{
using DrawingTest::near;

// The probes below are pixel positions in an image of this size, with the middle near (20, 20). A
// change here moves what each probe hits, so they all need new positions.
constexpr int side = 40;

// The dark ground (5, 15, 20) lies within 20 of black on each channel, so this wide match cannot
// tell the two apart; isPureBlack can.
bool isBlack (juce::Colour c) { return c.getAlpha() == 255 && near (c, juce::Colours::black, 30); }
bool isWhite (juce::Colour c) { return c.getAlpha() == 255 && near (c, juce::Colours::white, 30); }
// Looks at alpha alone, since the colour of a fully transparent pixel carries no meaning.
bool isClear (juce::Colour c) { return c.getAlpha() == 0; }

// White at alpha 0xCC over the dark ground of every button.
bool isPale (juce::Colour c) { return near (c, juce::Colour (0xff050f14).overlaidWith (juce::Colours::white.withAlpha (0.8f)), 8); }

// The text colours themselves, apart from the dark ground (5, 15, 20).
bool isPureBlack (juce::Colour c) { return c.getAlpha() == 255 && near (c, juce::Colours::black, 4); }
// The pale disc comes to about (205, 207, 208), far outside this tolerance, so it does not count
// as white text.
bool isPureWhite (juce::Colour c) { return c.getAlpha() == 255 && near (c, juce::Colours::white, 4); }

// The size has to be set before rendering, as a new component has empty bounds.
juce::Image renderButton (RoundButton& button, const juce::String& snapshotName)
{
    button.setSize (side, side);
    auto image = DrawingTest::render (button);
    DrawingTest::keepSnapshot (image, "RoundButton " + snapshotName);
    return image;
}

// Counts callbacks that arrive, not messages sent: JUCE merges change messages still pending from
// one broadcaster.
struct Counter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
    int messages = 0;
};
} // namespace

// The two shapes differ in the upright bar alone, so the probes 10 pixels above and below the bar
// across decide between plus and minus. The bare name "zoom" takes the minus.
TEST (RoundButton, ZoomNamesDrawAPlusOrAMinus)
{
    struct Case
    {
        const char* name;
        bool plus;
    };

    for (const auto& c : { Case { "zoomIn", true }, Case { "zoomOut", false }, Case { "zoom", false } })
    {
        RoundButton button (c.name, juce::Colours::red);
        const auto image = renderButton (button, c.name);

        DrawingTest::expectProbes (image, {
                                              { { 20, 21 }, isBlack, "the bar across" },
                                              { { 9, 21 }, isBlack, "the bar's left end" },
                                              { { 20, 11 }, c.plus ? isBlack : isPale, "above the bar" },
                                              { { 20, 31 }, c.plus ? isBlack : isPale, "below the bar" },
                                              { { 4, 21 }, isPale, "the white disc" },
                                              { { 1, 1 }, isClear, "outside the disc" },
                                          });
        // The button was given red. Pale pixels have green near 207 and black ones have little
        // red, so neither is counted by mistake.
        EXPECT_EQ (DrawingTest::countPixels (image, [] (juce::Colour p) { return p.getRed() > 200 && p.getGreen() < 80; }), 0)
            << c.name << ": a zoom button ignores its colour";
    }
}

// Checks the choice of text colour twice, from the static function and from the drawn pixels, so a
// failure shows whether the rule or the drawing is off.
TEST (RoundButton, LabelledDiscsTakeTextColourByBrightnessInEveryMode)
{
    struct Case
    {
        juce::Colour colour;
        bool blackText;
    };

    const Case colours[] {
        { juce::Colour (0xffffff00), true },  // yellow
        { juce::Colour (0xffc0c0c0), true },  // light grey
        { juce::Colour (0xff40ff40), true },  // bright green: green weighs most
        { juce::Colour (0xff000080), false }, // navy
        { juce::Colour (0xffff0000), false }, // pure red stays below half
        { juce::Colour (0xff0000ff), false }, // pure blue weighs least
    };

    for (const auto& c : colours)
    {
        EXPECT_EQ (RoundButton::textColourFor (c.colour), c.blackText ? juce::Colours::black : juce::Colours::white)
            << c.colour.toDisplayString (true);

        for (const auto* mode : { "background", "foreground", "off" })
        {
            RoundButton button ("WM", c.colour);
            button.mode = mode;
            const auto image = renderButton (button, c.colour.toDisplayString (false) + " " + mode);
            const auto what = c.colour.toDisplayString (true) + " " + mode;

            // The strict matches matter here: with the wide ones the dark ground would count as
            // black text and the second count could not be zero under white text.
            const auto textPixels = DrawingTest::countPixels (image, c.blackText ? isPureBlack : isPureWhite);
            const auto otherPixels = DrawingTest::countPixels (image, c.blackText ? isPureWhite : isPureBlack);
            EXPECT_GT (textPixels, 0) << what;
            EXPECT_EQ (otherPixels, 0) << what;

            // The disc above the text: the colour, full or at alpha 0x4C over the dark ground.
            const auto ground = juce::Colour (0xff050f14);
            // Yellow at 0x4C (76 of 255) over the ground gives about (80, 87, 14). The cast
            // selects the byte overload of withAlpha; the float overload expects 0 to 1.
            const auto expected = juce::String (mode) == "foreground"
                                      ? c.colour
                                      : ground.overlaidWith (c.colour.withAlpha (static_cast<juce::uint8> (0x4c)));
            EXPECT_TRUE (near (image.getPixelAt (20, 4), expected, 8))
                << what << ": " << image.getPixelAt (20, 4).toDisplayString (true);

            // Outside the disc only the cross of "off" is drawn.
            const auto crossed = juce::String (mode) == "off";
            const auto textColour = c.blackText ? isBlack : isWhite;

            // Each corner probe is outside the disc: (3, 3) lies about 24 pixels from the middle,
            // and the radius is at most 20.
            for (const auto corner : { juce::Point<int> { 3, 3 }, juce::Point<int> { 36, 3 },
                                       juce::Point<int> { 3, 36 }, juce::Point<int> { 36, 36 } })
            {
                const auto pixel = image.getPixelAt (corner.x, corner.y);
                EXPECT_TRUE (crossed ? textColour (pixel) : isClear (pixel))
                    << what << " at " << corner.toString() << ": " << pixel.toDisplayString (true);
            }
        }
    }
}

TEST (RoundButton, APressIsReportedThenCountedModuloTwo)
{
    RoundButton button ("1", juce::Colours::red);
    button.setSize (side, side);
    Counter listener;
    button.addChangeListener (&listener);

    // Messages are dispatched after each press, so that two presses cannot merge into one callback
    // and spoil the count.
    const auto press = [&button]
    {
        button.mouseDown (EditorTest::makeMouseEvent (button, { 20.0f, 20.0f }));
        EditorTest::dispatchPendingMessages();
    };

    press();
    EXPECT_EQ (button.clickState, 1);
    EXPECT_EQ (listener.messages, 1);

    press();
    EXPECT_EQ (button.clickState, 0);
    EXPECT_EQ (listener.messages, 2);

    // The owner may reset the count; counting starts over.
    press();
    // The third press left the state at 1. Without the reset the fourth would bring it to 0; with
    // it the fourth gives 1, while the messages still add up to 4.
    button.clickState = 0;
    press();
    EXPECT_EQ (button.clickState, 1);
    EXPECT_EQ (listener.messages, 4);

    // The listener is declared after the button and so destroyed first; removing it keeps the
    // button from holding a pointer to a dead object.
    button.removeChangeListener (&listener);
}
